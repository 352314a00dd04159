/*
 * Builds a window-modal sheet that asks how much of one clone to delete, and runs the deletion the
 * user picks. The constructor lays out widgets without texts, connects the signals of the sheet's
 * state and of the model, renders once and only then starts measuring. From there a change in
 * either comes back to render(), which fills in texts, visibility and sizes again. performDelete()
 * passes what has been measured to the model and watches the returned task. The ids of running
 * deletions are shared by all sheets of the process, so a sheet opened again for the same clone
 * knows that its deletion has not ended.
 */
#include "Parvel/Sheets/DeleteCloneConfirmSheet.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using StudioText::fileSize;

namespace {

// The least width, not a constant one: render() widens the sheet when the button row needs more.
constexpr int sheetWidth = 620;
// Both the margin of the main column and a term of the width that render() works out for the
// buttons, so the two stay in step.
constexpr int inset = 18;
constexpr int buttonSpacing = 8;

// Clones whose deletion a sheet started and that has not returned yet (main thread only).
QSet<QUuid> &runningDeletions()
{
    // Built at the first call and kept until the process ends, so an id inserted by one sheet is
    // still found after that sheet is gone.
    static QSet<QUuid> ids;
    return ids;
}

// The red button: symbol (a spinner while busy) and text, semibold white on `danger`, radius 9.
class DangerButton : public VantoStyledButton {
public:
    // Starts without a title: render() sets it, because it holds the measured size and depends on
    // the language.
    DangerButton()
        : VantoStyledButton(QString(), {14, 7, 9, 6}, nullptr)
    {
        setFont(vantoSystemFont(12.5, QFont::DemiBold));
        setSymbol(u"trash.fill"_s);
    }

protected:
    QColor labelColor() const override { return Qt::white; }
    void paintBackground(QPainter &painter, const QRectF &bounds) override
    {
        VantoGlassShape::paint(painter, bounds, 9, VantoGlassTokens::danger(), QColor());
    }
    void preparePainter(QPainter &painter) override
    {
        // render() disables the button whenever it makes it busy, so a running deletion shows it
        // at half opacity. The pressed look applies to an enabled button only.
        if (!isEnabled())
            painter.setOpacity(0.5);
        else if (isDown())
            painter.setOpacity(0.78);
    }
};

} // namespace

// The clone is taken by value and kept const: the texts and the deletion use it as it was when the
// sheet opened, even if the model's own entry changes meanwhile.
DeleteCloneConfirmSheet::DeleteCloneConfirmSheet(CloneStudioViewModel &viewModel, CloneInstance clone,
                                                 VantoProductPalette palette, QColor accent, QWidget *parent)
    : QDialog(parent)
    , m_viewModel(viewModel)
    , m_clone(std::move(clone))
    , m_accent(std::move(accent))
{
    setObjectName(u"deleteCloneConfirmSheet"_s);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    // A sheet opened while this clone's deletion still runs must not start a second one.
    m_state.setIsDeleting(isDeletionRunning(m_clone.id));

    // The ground belongs to no layout. It is lowered under the contents, and resizeEvent() gives
    // it its size.
    m_ground = new VantoGroundBackground(palette, this);
    m_ground->lower();
    QVBoxLayout *stack = StudioWidgets::column(this, 14, {inset, inset, inset, inset});

    // Header.
    QHBoxLayout *header = StudioWidgets::row(nullptr, 12);
    m_icon = new VantoRoundedImageView(QSize(48, 48), 11);
    m_icon->setObjectName(u"previewIcon"_s);
    m_title = StudioWidgets::label(u"title"_s, vantoSystemFont(15.5, QFont::Bold), VantoGlassTokens::textPrimary());
    m_subtitle = StudioWidgets::label(u"subtitle"_s, vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
    m_title->setWordWrap(true);
    m_subtitle->setWordWrap(true);
    QVBoxLayout *titles = StudioWidgets::column(nullptr, 3);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    stack->addLayout(header);

    // Storage card.
    auto *cardContent = new QWidget;
    QVBoxLayout *lines = StudioWidgets::column(cardContent, 10);
    QHBoxLayout *headingRow = StudioWidgets::row(nullptr, 6);
    headingRow->addWidget(new VantoSymbolView(u"internaldrive.fill"_s, 14, m_accent));
    m_cardHeading = StudioWidgets::label(u"cardHeading"_s, vantoFont(VantoTextStyle::headline), m_accent);
    headingRow->addWidget(m_cardHeading);
    headingRow->addStretch();
    // Shares the end of the heading line with the total capsule below. render() shows this while
    // the measurement runs and the capsule once there is a result, so the two are not seen
    // together.
    m_calculating = new QWidget;
    m_calculating->setObjectName(u"calculating"_s);
    QHBoxLayout *calculatingRow = StudioWidgets::row(m_calculating, 6);
    calculatingRow->addWidget(new VantoSpinner(VantoSpinner::mini));
    m_calculatingText = StudioWidgets::label(u"calculatingText"_s, vantoFont(VantoTextStyle::callout), VantoGlassTokens::textMuted());
    calculatingRow->addWidget(m_calculatingText);
    headingRow->addWidget(m_calculating);
    m_totalCapsule = StudioWidgets::label(u"totalCapsule"_s, vantoMonospaced(vantoSystemFont(12, QFont::Black)), VantoGlassTokens::danger());
    auto *capsule = new VantoGlassSurface(VantoGlassShape::capsule, withOpacity(VantoGlassTokens::danger(), 0.18));
    capsule->setObjectName(u"totalCapsuleBox"_s);
    capsule->setContentsMargins(9, 3, 9, 3);
    // The layout makes the label a direct child of the capsule. render() reaches the box through
    // the label's parentWidget(), so another widget put between them would leave the coloured box
    // visible when it should be hidden.
    StudioWidgets::row(capsule, 0)->addWidget(m_totalCapsule);
    headingRow->addWidget(capsule);
    lines->addLayout(headingRow);

    // Stays hidden until a breakdown exists, which is why its texts are left empty here.
    m_details = new QWidget;
    m_details->setObjectName(u"details"_s);
    QVBoxLayout *details = StudioWidgets::column(m_details, 10);
    details->addWidget(StudioWidgets::divider(Qt::Horizontal));
    // breakdownRow() creates the labels and stores them in these members, so it has to run before
    // anything uses them, such as the hide() that follows.
    details->addWidget(breakdownRow(u"app.badge"_s, m_shortcutTitle, m_shortcutDetail, m_shortcutPath, m_shortcutSize, u"shortcut"_s));
    m_shortcutDetail->hide(); // the shortcut has no sub-detail
    details->addWidget(breakdownRow(u"folder.fill"_s, m_profileTitle, m_profileDetail, m_profilePath, m_profileSize, u"profile"_s));
    details->addWidget(StudioWidgets::divider(Qt::Horizontal));
    QHBoxLayout *totalRow = StudioWidgets::row(nullptr, 10);
    m_totalTitle = StudioWidgets::label(u"totalTitle"_s, vantoFont(VantoTextStyle::body), VantoGlassTokens::textPrimary());
    m_totalSize = StudioWidgets::label(u"totalSize"_s, vantoMonospaced(vantoSystemFont(13, QFont::Bold)), VantoGlassTokens::success());
    totalRow->addWidget(m_totalTitle);
    totalRow->addStretch();
    totalRow->addWidget(m_totalSize);
    details->addLayout(totalRow);
    lines->addWidget(m_details);
    stack->addWidget(new VantoGlassCard(14, 14, cardContent));

    // Running warning.
    m_warning = new VantoGlassSurface(9, withOpacity(VantoGlassTokens::warning(), 0.14));
    m_warning->setObjectName(u"runningWarning"_s);
    QHBoxLayout *warningRow = StudioWidgets::row(m_warning, 6, {9, 9, 9, 9});
    warningRow->addWidget(new VantoSymbolView(u"bolt.circle.fill"_s, 14, VantoGlassTokens::warning()), 0, Qt::AlignTop);
    m_warningText = StudioWidgets::label(u"runningWarningText"_s, vantoFont(VantoTextStyle::callout), VantoGlassTokens::warning());
    m_warningText->setWordWrap(true);
    warningRow->addWidget(m_warningText, 1);
    stack->addWidget(m_warning);

    // Buttons.
    QHBoxLayout *buttons = StudioWidgets::row(nullptr, buttonSpacing);
    m_cancel = new VantoGlassButtonStyle(QString());
    m_cancel->setObjectName(u"cancel"_s);
    m_removeShortcut = new VantoGlassButtonStyle(QString());
    m_removeShortcut->setObjectName(u"removeShortcutOnly"_s);
    m_deleteAll = new DangerButton;
    m_deleteAll->setObjectName(u"deleteCloneAndData"_s);
    // The casts give the list a single element type, since the three buttons are of different
    // classes.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_cancel), static_cast<QAbstractButton *>(m_removeShortcut),
                                    static_cast<QAbstractButton *>(m_deleteAll)})
    {
        // The buttons are reached with Tab, while a click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        // A fixed policy holds each button at its size hint, the same value that render() adds up
        // to find the width of the sheet.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    buttons->addWidget(m_cancel);
    buttons->addStretch(); // at least the row's spacing
    buttons->addWidget(m_removeShortcut);
    buttons->addWidget(m_deleteAll);
    stack->addLayout(buttons);

    // Cancel stays enabled while a deletion runs. It then closes the sheet and does not stop the
    // deletion.
    connect(m_cancel, &QAbstractButton::clicked, this, &DeleteCloneConfirmSheet::reject);
    connect(m_removeShortcut, &QAbstractButton::clicked, this, [this] { performDelete(false); });
    connect(m_deleteAll, &QAbstractButton::clicked, this, [this] { performDelete(true); });
    // The connections come before the measurement is started, so no change of the state it causes
    // can be missed.
    connect(&m_state, &DeleteConfirmUIState::breakdownChanged, this, &DeleteCloneConfirmSheet::render);
    connect(&m_state, &DeleteConfirmUIState::isCalculatingChanged, this, &DeleteCloneConfirmSheet::render);
    connect(&m_state, &DeleteConfirmUIState::isDeletingChanged, this, &DeleteCloneConfirmSheet::render);
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &DeleteCloneConfirmSheet::applyLanguage);
    connect(&m_viewModel, &CloneStudioViewModel::runtimeStatusesChanged, this, &DeleteCloneConfirmSheet::render);
    // The signal carries the id of the clone whose icon is ready. render() asks the model for the
    // icon each time, so calling it is enough to replace the picture.
    connect(&m_viewModel, &CloneStudioViewModel::previewIconReady, this, [this](const QUuid &id) {
        if (id == m_clone.id)
            render();
    });
    // Covers both a request that was cleared and one that moved to another clone. done() is used
    // instead of reject(), so closing here does not write to the model's request again.
    connect(&m_viewModel, &CloneStudioViewModel::pendingDeleteCloneChanged, this, [this] {
        const auto &pending = m_viewModel.pendingDeleteClone();
        if (!pending || pending->id != m_clone.id)
            done(QDialog::Rejected);
    });
    // Nothing is measured yet, so this first pass shows "…" in place of the sizes, for example
    // "Delete Clone & Data (…)".
    render();

    // The state goes with the sheet: a measurement that ends after the sheet has gone is dropped.
    m_state.startMeasuring(m_viewModel.measureStorage(m_clone));
}

void DeleteCloneConfirmSheet::resizeEvent(QResizeEvent *event)
{
    // Follows every resize, including the ones render() makes when it widens or heightens the
    // sheet.
    m_ground->setGeometry(rect());
    QDialog::resizeEvent(event);
}

bool DeleteCloneConfirmSheet::isDeletionRunning(const QUuid &cloneID)
{
    return runningDeletions().contains(cloneID);
}

void DeleteCloneConfirmSheet::reject()
{
    const auto &pending = m_viewModel.pendingDeleteClone();
    // The request is cleared only while it names this clone. Without the test, closing this sheet
    // could drop a request made for another one.
    if (pending && pending->id == m_clone.id)
        m_viewModel.setPendingDeleteClone(std::nullopt);
    QDialog::reject();
}

void DeleteCloneConfirmSheet::performDelete(bool deleteProfileData)
{
    // The state covers a second click in this sheet, the shared set a deletion started from
    // another sheet for the same clone.
    if (m_state.isDeleting() || isDeletionRunning(m_clone.id))
        return;
    // Set before the model is called: the change renders the sheet, which disables both delete
    // buttons, and the guard above already holds during the call.
    m_state.setIsDeleting(true);
    runningDeletions().insert(m_clone.id);
    // The deletion does not wait for the measurement. If the user is quicker, the breakdown passed
    // here is still empty.
    const StudioTask task = m_viewModel.executeDeleteClone(m_clone, deleteProfileData, m_state.breakdown());
    // The end of the deletion outlives the sheet (Cancel closes it while the deletion goes on),
    // and closes only a sheet that still shows this clone. Its watcher goes with the model.
    QPointer<DeleteConfirmUIState> state = &m_state;
    // The handler captures these locals and not `this`, which may be gone by then. The model is
    // still there when it runs, because the watcher is its child, and `state` turns null together
    // with the sheet.
    CloneStudioViewModel *viewModel = &m_viewModel;
    const QUuid id = m_clone.id;
    auto *watcher = new QFutureWatcher<void>(viewModel);
    connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, state, viewModel, id] {
        // Deferred, because the watcher is still emitting the signal that runs this handler.
        watcher->deleteLater();
        // Done before the cancellation test, so a cancelled task releases the id too. An id left
        // in the set would block this clone's deletion until the program ends.
        runningDeletions().remove(id);
        if (watcher->isCanceled())
            return;
        if (state)
            state->setIsDeleting(false);
        if (viewModel->pendingDeleteClone() && viewModel->pendingDeleteClone()->id == id)
            viewModel->setPendingDeleteClone(std::nullopt);
    });
    // The future is set after the connection, so a task that has already finished still reaches
    // the handler.
    watcher->setFuture(task);
}

// Makes one line of the breakdown and hands its four labels back through the reference parameters,
// empty until render() fills them. `name` is the prefix of the object names: "profile" gives
// "profileRow", "profileTitle", "profileSize" and so on. The returned row has no parent; the
// caller's layout adopts it.
QWidget *DeleteCloneConfirmSheet::breakdownRow(const QString &icon, VantoElidedLabel *&title, QLabel *&detail,
                                               VantoElidedLabel *&path, QLabel *&size, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name + u"Row"_s);
    QHBoxLayout *layout = StudioWidgets::row(row, 8);
    auto *symbolColumn = new QWidget;
    // The same width in both rows, so their titles start at the same place whatever the symbol's
    // shape.
    symbolColumn->setFixedWidth(18);
    QVBoxLayout *symbolLayout = StudioWidgets::column(symbolColumn, 0, {0, 1, 0, 0});
    symbolLayout->addWidget(new VantoSymbolView(icon, 14, m_accent), 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(symbolColumn, 0, Qt::AlignTop);
    QVBoxLayout *texts = StudioWidgets::column(nullptr, 2);
    // The title line: the title, cut with "…" where the row runs short, then a muted sub-detail kept whole.
    QHBoxLayout *titleLine = StudioWidgets::row(nullptr, 4);
    title = new VantoElidedLabel(QString(), vantoFont(VantoTextStyle::body, QFont::DemiBold), VantoGlassTokens::textPrimary());
    title->setObjectName(name + u"Title"_s);
    detail = StudioWidgets::label(name + u"Detail"_s, vantoFont(VantoTextStyle::body), VantoGlassTokens::textMuted());
    titleLine->addWidget(title);
    titleLine->addWidget(detail);
    titleLine->addStretch(1);
    path = new VantoElidedLabel(QString(), vantoMonospaced(vantoFont(VantoTextStyle::caption)), VantoGlassTokens::textSecondary());
    path->setObjectName(name + u"Path"_s);
    // Cutting in the middle keeps the end of the path, which names the bundle or folder, in sight.
    path->setElideMode(Qt::ElideMiddle);
    texts->addLayout(titleLine);
    texts->addWidget(path);
    layout->addLayout(texts, 1);
    layout->addSpacing(8);
    size = StudioWidgets::label(name + u"Size"_s, vantoMonospaced(vantoSystemFont(13, QFont::Bold)), VantoGlassTokens::textPrimary());
    layout->addWidget(size, 0, Qt::AlignTop);
    return row;
}

void DeleteCloneConfirmSheet::applyLanguage()
{
    render();
}

// Brings the whole sheet up to date from the state and the model. It works the same whichever
// signal called it, and its order matters: texts first, then the width the buttons need, then the
// height at that width.
void DeleteCloneConfirmSheet::render()
{
    const VantoLanguage language = m_viewModel.language();
    vantoContentLayoutDirection(this, language); // a window of its own
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    const CloneInstance &clone = m_clone;
    const std::optional<CloneProcessCoordinator::StorageBreakdown> &sizes = m_state.breakdown();

    m_icon->setImage(m_viewModel.previewIcon(clone));
    m_title->setText(text(u"Delete Clone \""_s + clone.name + u"\"?"_s, u"\""_s + clone.name + u"\" Klonu Silinsin mi?"_s));
    m_subtitle->setText(text(u"Original app ("_s + clone.sourceAppName +
                                 u") and linked Desktop/Documents/Downloads are never touched."_s,
                             u"Orijinal uygulama ("_s + clone.sourceAppName +
                                 u") ve bağlı Masaüstü/Belgeler/İndirilenler klasörlerinize dokunulmaz."_s));
    m_cardHeading->setText(text(u"Storage Space to Be Freed"_s, u"Silinecek Veriler & Kazanılacak Alan"_s));
    m_calculatingText->setText(text(u"Calculating MB…"_s, u"Boyut hesaplanıyor…"_s));
    m_calculating->setVisible(m_state.isCalculating());

    const QString ellipsis = u"…"_s;
    const QString shortcutSize = sizes ? fileSize(sizes->shortcutBundleBytes, language) : ellipsis;
    const QString total = sizes ? fileSize(sizes->totalBytes(), language) : ellipsis;
    m_totalCapsule->setText(total);
    // Needs both conditions: with no breakdown and no calculation under way, neither the spinner
    // nor the capsule is shown.
    m_totalCapsule->parentWidget()->setVisible(!m_state.isCalculating() && sizes);
    // Hidden without a breakdown, so the block below can skip its texts and no outdated value is
    // seen.
    m_details->setVisible(bool(sizes));
    if (sizes) {
        m_shortcutTitle->setText(text(u"Shortcut App Bundle (.app)"_s, u"Kısayol Uygulama Paketi (.app)"_s));
        m_shortcutPath->setText(clone.shortcutBundlePath);
        m_shortcutSize->setText(sizes->shortcutExists ? shortcutSize : text(u"Not found"_s, u"Bulunamadı"_s));
        // A count of 0 gives "Empty folder", a count of 12 gives "Files: 12".
        const QString files = sizes->profileFileCount < 1
                                  ? text(u"Empty folder"_s, u"Boş klasör"_s)
                                  : text(u"Files: "_s + QString::number(sizes->profileFileCount),
                                         u"Dosya: "_s + QString::number(sizes->profileFileCount));
        m_profileTitle->setText(text(u"Isolated Profile, Cookies & Cache Data"_s, u"İzole Profil, Çerez & Önbellek Verisi"_s));
        // A folder that could not be listed says so, rather than being shown empty.
        m_profileDetail->setText(sizes->profileUnreadable ? QString() : u"· "_s + files);
        m_profilePath->setText(clone.profileDirectoryPath);
        // Unreadable is tested first, so a folder that exists but could not be listed shows no
        // byte count. A missing one shows the text for no bytes.
        m_profileSize->setText(sizes->profileUnreadable ? text(u"Could not be read"_s, u"Okunamadı"_s)
                               : sizes->profileExists   ? fileSize(sizes->profileDataBytes, language)
                                                        : StudioText::noBytes(language));
        m_totalTitle->setText(
            text(u"Total Disk Space Freed (Clone + All Data):"_s, u"Toplam Kazanılacak Disk Alanı (Klon + Tüm Veriler):"_s));
        m_totalSize->setText(total);
    }

    // Asked again at each change of the runtime statuses, so the warning comes and goes while the
    // sheet is open.
    m_warning->setVisible(m_viewModel.isRunning(clone.id));
    m_warningText->setText(text(u"This clone is currently running — it will be stopped cleanly before deletion."_s,
                                u"Bu klon şu an çalışıyor — silinmeden önce düzenli olarak durdurulacaktır."_s));

    m_cancel->setTitle(text(u"Cancel"_s, u"Vazgeç"_s));
    m_removeShortcut->setTitle(
        text(u"Remove Shortcut Only ("_s + shortcutSize + u")"_s, u"Yalnızca Kısayolu Sil ("_s + shortcutSize + u")"_s));
    m_deleteAll->setTitle(text(u"Delete Clone & Data ("_s + total + u")"_s, u"Klonu ve Veriyi Sil ("_s + total + u")"_s));
    const bool deleting = m_state.isDeleting();
    m_removeShortcut->setEnabled(!deleting);
    m_deleteAll->setEnabled(!deleting);
    m_deleteAll->setBusy(deleting);
    // The buttons keep their natural widths: where the fonts run wider than the sheet allows, the sheet widens.
    int buttonRow = 2 * inset + 2 * buttonSpacing;
    // Read after the titles are set, since the hints grow with the sizes and the language in them.
    for (const QWidget *button : {static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_removeShortcut),
                                  static_cast<QWidget *>(m_deleteAll)})
        buttonRow += button->sizeHint().width();
    // The margins and gaps take 2 * 18 + 2 * 8 = 52, so buttons of 568 together just fit into 620,
    // while 600 widen the sheet to 652. Shorter titles later bring it back towards 620.
    setFixedWidth(qMax(sheetWidth, buttonRow));
    // Lines that wrap (a long language, a long name) and the rows the measurement adds make the
    // sheet taller: at its width it is as tall as its contents ask, so no row is squeezed under
    // the next one.
    if (QLayout *stack = layout(); stack && stack->hasHeightForWidth()) {
        // Makes the layout take in the new texts and visibility before its height is asked for.
        stack->activate();
        const int height = stack->totalHeightForWidth(width());
        // The minimum follows the contents both ways, but the sheet itself is only made taller. At
        // 300 with contents of 380 it grows to 380; if they later need 340, the minimum drops and
        // the height stays.
        setMinimumHeight(height);
        if (this->height() < height)
            resize(width(), height);
    }
}
