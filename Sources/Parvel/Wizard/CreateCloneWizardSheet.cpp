/*
 * Builds the wizard window in which clones are set up over three steps, and hands the choices on
 * for creation. The choices live in m_state, made once, while build() makes the widgets anew when
 * the language changes. Controls write to the state, its signals call sync(), and sync() reads
 * state and settings back into pills, pages, buttons and error line. So the state and the sheet's
 * layout must exist before build(), which itself ends with sync(). The user's closing goes through
 * reject(), which may refuse; the view model closes the sheet by lowering its flag.
 */
#include "Parvel/Wizard/CreateCloneWizardSheet.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/Wizard/WizardSubmission.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "Parvel/Wizard/WizardPages.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoSymbolButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// One pill of the step ribbon: the symbol (11) and the title (11.5) in a capsule, selected
// when the wizard is on its step.
class StepPill : public QAbstractButton {
public:
    // Checkable so that isChecked() can carry the selection, which decides the fill, outline,
    // symbol colour and title weight in paintEvent().
    StepPill(const QString &symbol, const QString &title, QColor accent) : m_symbol(symbol), m_accent(std::move(accent))
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Sized for the bold title, so selecting a pill moves nothing.
        const QFontMetricsF metrics(titleFont(true));
        // Left pad, symbol, gap, title and right pad, the same figures paintEvent() lays out with.
        // A bold title 80.4 wide gives 117.4, rounded up to 118; painting then leaves 118 - 21 - 6
        // - 10 = 81 for it, so rounding never cuts the title.
        return QSize(qCeil(10 + 11 + 6 + metrics.horizontalAdvance(text()) + 10), qCeil(5.5 + metrics.height() + 5.5));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool selected = isChecked();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VantoGlassShape::paint(painter, rect(), VantoGlassShape::capsule,
                               selected ? VantoGlassTokens::surface2() : QColor(Qt::transparent),
                               selected ? withOpacity(m_accent, 0.65) : VantoGlassTokens::borderSubtle());
        // Laid out left to right, then mirrored in a right-to-left sheet: the symbol leads the title.
        const auto place = [this](const QRectF &r) { return QRectF(QStyle::visualRect(layoutDirection(), rect(), r.toRect())); };
        // Centred in the height. In a pill 118 wide, a right-to-left sheet moves it from x 10 to
        // 118 - 10 - 11 = 97.
        const QRectF symbol(10, (height() - 11) / 2.0, 11, 11);
        VantoSymbolImage::paint(painter, m_symbol, place(symbol), selected ? m_accent : VantoGlassTokens::textMuted());
        painter.setFont(titleFont(selected));
        painter.setPen(selected ? VantoGlassTokens::textPrimary() : VantoGlassTokens::textSecondary());
        // A painter starts in the application's direction, not the widget's.
        painter.setLayoutDirection(layoutDirection());
        // Mirroring takes two parts: place() moves the rectangle, and AlignLeading picks the side
        // within it from the painter's direction set above.
        painter.drawText(place(QRectF(symbol.right() + 6, 0, width() - symbol.right() - 6 - 10, height())),
                         Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, vantoShownIn(layoutDirection(), text()));
    }

private:
    static QFont titleFont(bool selected) { return vantoSystemFont(11.5, selected ? QFont::Bold : QFont::Medium); }

    QString m_symbol;
    QColor m_accent;
};

} // namespace

// The view model is kept by reference, so it must outlive the sheet. The connections are made
// after build(), so nothing the setup itself changes runs sync() early.
CreateCloneWizardSheet::CreateCloneWizardSheet(CloneStudioViewModel &viewModel, CloneKind initialKind,
                                               const std::optional<QString> &preselectedAppPath, VantoProductPalette palette,
                                               QColor accent, QWidget *parent)
    : QDialog(parent)
    , m_viewModel(viewModel)
    , m_palette(palette)
    , m_accent(std::move(accent))
{
    setObjectName(u"createCloneWizardSheet"_s);
    setWindowModality(Qt::WindowModal);
    // The sheet is still hidden, so Qt holds the resize event back until it is shown; by then
    // m_ground, which resizeEvent() uses without a check, has been made.
    setFixedSize(sheetWidth, sheetHeight);
    const ParvelSettings &settings = viewModel.settings();
    // build() leaves this object alone, so a rebuild in another language keeps the step, the kind
    // and the other choices.
    m_state = new CreateWizardUIState(initialKind, std::nullopt, settings.defaultKeepDockProxy, settings.defaultAddToDock,
                                      settings.defaultProfilesDirectoryPath, viewModel.language(), this);
    // Done before build(), so the pages are made from a state that already has the application.
    if (preselectedAppPath)
        preselectApplication(*m_state, viewModel, *preselectedAppPath);
    // Set by hand once, as the connection below brings only later changes.
    m_state->setDockUnavailableReason(viewModel.dockUnavailableReason());
    connect(&m_viewModel, &CloneStudioViewModel::dockUnavailableReasonChanged, m_state,
            [this] { m_state->setDockUnavailableReason(m_viewModel.dockUnavailableReason()); });

    // Kept out of the layout: resizeEvent() gives it the whole sheet, and the content lies on top
    // of it.
    m_ground = new VantoGroundBackground(m_palette, this);
    m_ground->lower();
    StudioWidgets::column(this, 0); // holds the content build() makes
    build();

    // The list needs signals of one and the same type. Which of them fired does not matter,
    // because sync() reads everything again, and running it twice for one action gives the same
    // result.
    for (auto signal : {&CreateWizardUIState::stepChanged, &CreateWizardUIState::instanceCountChanged,
                        &CreateWizardUIState::isSubmittingChanged, &CreateWizardUIState::validationErrorChanged,
                        &CreateWizardUIState::kindChanged})
        connect(m_state, signal, this, &CreateCloneWizardSheet::sync);
    connect(&m_viewModel, &CloneStudioViewModel::settingsChanged, this, &CreateCloneWizardSheet::sync);
    // The error line sits below the step's cards: a new error is scrolled into sight.
    connect(m_state, &CreateWizardUIState::validationErrorChanged, this, [this] {
        // sync() was connected to this signal first, so it has already shown or hidden the line.
        // The wait of one turn lets the layout give the line its new place before scrolling to it.
        // The pointers are read when the timer fires, so a rebuild in between is met with the new
        // widgets.
        if (m_state->validationError())
            QTimer::singleShot(0, this, [this] {
                if (m_pageArea && m_errorLine && m_errorLine->isVisible())
                    m_pageArea->ensureWidgetVisible(m_errorLine, 0, 16);
            });
    });
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &CreateCloneWizardSheet::applyLanguage);
    // done() goes past reject(), so a close that comes from the model asks the user nothing.
    connect(&m_viewModel, &CloneStudioViewModel::showCreateWizardChanged, this, [this] {
        if (!m_viewModel.showCreateWizard())
            done(QDialog::Rejected);
    });
}

// Texts are put into the widgets as they are made, so another language needs new widgets.
void CreateCloneWizardSheet::applyLanguage()
{
    build();
}

// Each part function sets the member pointers of the widgets it makes, replacing those to the old
// content. Titles and visibility that depend on the state are left to the sync() at the end.
void CreateCloneWizardSheet::build()
{
    // A window of its own: it takes the interface's direction itself.
    vantoContentLayoutDirection(this, m_viewModel.language());
    if (m_content) {
        // Out of the sheet at once, deleted once back in the event loop.
        m_content->hide();
        // Leaving the sheet also takes the old content out of its layout, so the new one is the
        // only item there. Deleting it later lets one of its controls finish a signal it may still
        // be sending.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // From here on sync() no longer returns early, though its pills, pages and labels are still
    // being made. The state must therefore not change until the end of build().
    m_content = new QWidget(this);
    QVBoxLayout *column = StudioWidgets::column(m_content, 0);
    column->addWidget(header());
    column->addWidget(StudioWidgets::divider(Qt::Horizontal));
    column->addWidget(stepRibbon());
    column->addWidget(StudioWidgets::divider(Qt::Horizontal));

    auto *pages = new QWidget;
    pages->setObjectName(u"wizardPages"_s);
    QVBoxLayout *pageColumn = StudioWidgets::column(pages, 14, {16, 16, 16, 16});
    // The order counts: sync() uses one index for a page here and for its pill, so both lists need
    // the same length and order.
    m_pages = {WizardPages::step1AppearanceAndCopies(*this), WizardPages::step2DockEffects(*this),
               WizardPages::step3AdvancedLaunchOptions(*this)};
    // The three pages share one column and sync() leaves one visible, so the error line below
    // follows directly on the page on show.
    for (QWidget *page : std::as_const(m_pages))
        pageColumn->addWidget(page);
    pageColumn->addWidget(errorLine());
    pageColumn->addStretch(1);
    m_pageArea = new QScrollArea;
    m_pageArea->setObjectName(u"pageArea"_s);
    m_pageArea->setWidgetResizable(true);
    m_pageArea->setFrameShape(QFrame::NoFrame);
    m_pageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageArea->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches the widget's background fill on, so it can be switched off
    // only after this call.
    m_pageArea->setWidget(pages);
    // The ground shows through the page area.
    pages->setAutoFillBackground(false);
    column->addWidget(m_pageArea, 1);

    column->addWidget(StudioWidgets::divider(Qt::Horizontal));
    column->addWidget(footer());
    // The layout is the one the constructor made; it stays through rebuilds.
    layout()->addWidget(m_content);
    sync();
}

QWidget *CreateCloneWizardSheet::header()
{
    const VantoLanguage l = m_viewModel.language();
    auto *bar = new QWidget;
    QHBoxLayout *layout = StudioWidgets::row(bar, 10, {16, 12, 16, 12});
    layout->addWidget(new VantoBrandMark(24, VantoBrandMarkStyle::app(VantoAppIdentity::parvel)));
    QLabel *title = StudioWidgets::label(u"wizardTitle"_s, vantoSystemFont(15.5, QFont::Bold), VantoGlassTokens::textPrimary());
    title->setText(vantoText(u"Create Clones"_s, u"Klon Oluştur"_s, l));
    layout->addWidget(title);
    layout->addStretch(1);
    auto *kind = new StudioWidgets::SegmentedPicker(
        u"kindSwitch"_s, {vantoText(u"App Clone"_s, u"Uygulama Klonu"_s, l), vantoText(u"Isolated Web App"_s, u"İzole Web Uygulaması"_s, l)});
    kind->setFixedWidth(260);
    kind->setCurrentIndex(m_state->kind() == CloneKind::webApp ? 1 : 0);
    connect(kind, &StudioWidgets::SegmentedPicker::activated, m_state,
            [this](int index) { m_state->setKind(index == 1 ? CloneKind::webApp : CloneKind::appInstance); });
    // The state outlives this header. With the picker as context, the connection ends when the
    // picker is deleted, and an old lambda never touches a picker that is gone.
    connect(m_state, &CreateWizardUIState::kindChanged, kind,
            [this, kind] { kind->setCurrentIndex(m_state->kind() == CloneKind::webApp ? 1 : 0); });
    layout->addWidget(kind);
    auto *close = new VantoSymbolButton(u"xmark.circle.fill"_s, vantoSystemFont(18), VantoGlassTokens::textSecondary(),
                                        vantoText(u"Close"_s, u"Kapat"_s, l));
    close->setObjectName(u"closeButton"_s);
    // Takes the same way as Cancel, so reject() can still keep the sheet open.
    connect(close, &QAbstractButton::clicked, this, &CreateCloneWizardSheet::reject);
    layout->addWidget(close);
    return bar;
}

QWidget *CreateCloneWizardSheet::stepRibbon()
{
    const VantoLanguage l = m_viewModel.language();
    auto *ribbon = new VantoGlassSurface(0, withOpacity(Qt::black, 0.14));
    ribbon->setObjectName(u"stepRibbon"_s);
    QHBoxLayout *layout = StudioWidgets::row(ribbon, 8, {16, 8, 16, 8});
    const struct {
        QString symbol;
        QString en;
        QString tr;
    } steps[] = {
        {u"paintbrush.fill"_s, u"1. Shortcut Appearance"_s, u"1. Kısayol Görünümü"_s},
        {u"sparkles"_s, u"2. Icon Effects"_s, u"2. Simge Efektleri"_s},
        {u"slider.horizontal.3"_s, u"3. Advanced Launch Options"_s, u"3. Gelişmiş Başlatma Seçenekleri"_s},
    };
    // The old pills belong to the old content and go with it. Dropping their pointers makes
    // indexes 0 to 2 in sync() mean the new pills.
    m_pills.clear();
    for (int index = 0; index < 3; ++index) {
        auto *pill = new StepPill(steps[index].symbol, vantoText(steps[index].en, steps[index].tr, l), m_accent);
        pill->setObjectName(u"stepPill"_s + QString::number(index));
        // Any step at once, without checks: those come with Create.
        connect(pill, &QAbstractButton::clicked, m_state, [this, index] {
            m_state->setStep(index);
            // A checkable button toggles itself when clicked, so a click on the current step's
            // pill has just unchecked it. The step stays the same then, and this call checks the
            // pill again without relying on a change signal.
            sync();
        });
        layout->addWidget(pill);
        m_pills.append(pill);
    }
    layout->addStretch(1);
    return ribbon;
}

QWidget *CreateCloneWizardSheet::errorLine()
{
    m_errorLine = new VantoGlassSurface(10, withOpacity(VantoGlassTokens::warning(), 0.16));
    m_errorLine->setObjectName(u"errorLine"_s);
    QHBoxLayout *layout = StudioWidgets::row(m_errorLine, 8, {10, 10, 10, 10});
    // Aligned to the top, the symbol stays beside the first line when a long message wraps.
    layout->addWidget(StudioWidgets::symbolView(u"errorSymbol"_s, u"exclamationmark.triangle.fill"_s, 14,
                                                 VantoGlassTokens::warning()),
                      0, Qt::AlignTop);
    m_errorText = StudioWidgets::label(u"errorText"_s, vantoSystemFont(12), VantoGlassTokens::textPrimary());
    m_errorText->setWordWrap(true);
    layout->addWidget(m_errorText, 1);
    return m_errorLine;
}

// The left and create buttons start without a title, since theirs depend on the state and come
// from sync(). The title of Next is fixed until the next rebuild, so it is set here.
QWidget *CreateCloneWizardSheet::footer()
{
    const VantoLanguage l = m_viewModel.language();
    auto *bar = new VantoGlassSurface(0, withOpacity(Qt::black, 0.18));
    bar->setObjectName(u"footer"_s);
    QHBoxLayout *layout = StudioWidgets::row(bar, 6, {14, 14, 14, 14});
    m_leftButton = new VantoGlassButtonStyle(QString(), false);
    m_leftButton->setObjectName(u"leftButton"_s);
    // The step is read at the click, with the same test sync() uses for the title: step 0 shows
    // Cancel and closes, step 2 shows Back and goes to 1.
    connect(m_leftButton, &QAbstractButton::clicked, this, [this] {
        if (m_state->step() < 1)
            reject();
        else
            m_state->setStep(m_state->step() - 1);
    });
    layout->addWidget(m_leftButton);
    layout->addSpacing(8);
    // This stretch and the one after the line share the free width, which keeps the line midway
    // between the left button and those on the right.
    layout->addStretch(1);
    auto *shortcuts = new VantoElidedLabel;
    shortcuts->setObjectName(u"shortcutsLine"_s);
    shortcuts->setFont(vantoMonospaced(vantoSystemFont(10.5)));
    shortcuts->setElideMode(Qt::ElideMiddle);
    StudioWidgets::setTextColor(shortcuts, VantoGlassTokens::textMuted());
    m_shortcutsLine = shortcuts;
    layout->addWidget(shortcuts, 0);
    layout->addSpacing(8);
    layout->addStretch(1);
    m_nextButton = new VantoGlassButtonStyle(vantoText(u"Next →"_s, u"İleri →"_s, l), true);
    m_nextButton->setObjectName(u"nextButton"_s);
    // Needs no upper limit of its own: sync() shows Next up to step 1, so it leads to step 2 at
    // most.
    connect(m_nextButton, &QAbstractButton::clicked, this, [this] { m_state->setStep(m_state->step() + 1); });
    layout->addWidget(m_nextButton);
    m_createButton = new VantoPrimaryButtonStyle(QString());
    m_createButton->setObjectName(u"createButton"_s);
    m_createButton->setSymbol(u"plus.square.on.square"_s);
    connect(m_createButton, &QAbstractButton::clicked, this, &CreateCloneWizardSheet::submitCreation);
    layout->addWidget(m_createButton);
    return bar;
}

// Only reads the state and the settings and writes to widgets, so it can be called at any time
// once build() is through, and as often as needed.
void CreateCloneWizardSheet::sync()
{
    if (!m_content)
        return;
    const VantoLanguage l = m_viewModel.language();
    const int step = m_state->step();
    // Any step past the second shows the launch options.
    const int page = qBound(0, step, 2);
    for (int index = 0; index < m_pages.size(); ++index) {
        m_pages[index]->setVisible(index == page);
        // Compared with the step itself, not with the bounded page: at step 3 the third page
        // shows, but no pill is checked.
        m_pills[index]->setChecked(index == step);
    }
    const std::optional<QString> &error = m_state->validationError();
    m_errorText->setText(error.value_or(QString()));
    m_errorLine->setVisible(error.has_value());

    m_leftButton->setTitle(step < 1 ? vantoText(u"Cancel"_s, u"Vazgeç"_s, l) : vantoText(u"Back"_s, u"Geri"_s, l));
    m_nextButton->setVisible(step <= 1);
    const int count = m_state->instanceCount();
    const QString n = QString::number(count);
    // The number appears from two up: 1 gives "Create Clone", 3 gives "Create 3 Clones".
    m_createButton->setTitle(count == 1 ? vantoText(u"Create Clone"_s, u"Klonu Oluştur"_s, l)
                                        : vantoText(u"Create "_s + n + u" Clones"_s, n + u" Klon Oluştur"_s, l));
    m_createButton->setBusy(m_state->isSubmitting());
    // Disabled while a submission runs, so a second click cannot start another.
    m_createButton->setEnabled(!m_state->isSubmitting());
    // cleanPath() drops a trailing slash, after which fileName() would be empty: "/Apps/Clones/"
    // becomes "/Apps/Clones" and the line reads "Shortcuts: Clones/".
    const QString folder = QFileInfo(QDir::cleanPath(m_viewModel.settings().defaultOutputDirectoryPath)).fileName();
    m_shortcutsLine
        ->setText(vantoText(u"Shortcuts: "_s + folder + u'/', u"Kısayollar: "_s + folder + u'/', l));
}

void CreateCloneWizardSheet::resizeEvent(QResizeEvent *event)
{
    m_ground->setGeometry(rect());
    QDialog::resizeEvent(event);
}

// QDialog also comes here for Escape and for closing the window, so the question covers those as
// well as the sheet's own buttons. Returning early leaves the sheet open and the model's flag up.
void CreateCloneWizardSheet::reject()
{
    // Closed by the model (its batch made clones): nothing to ask.
    if (m_viewModel.showCreateWizard() && !mayCloseWizard(*m_state, m_viewModel))
        return;
    m_viewModel.setShowCreateWizard(false);
    QDialog::reject();
}

// The leading :: is needed: inside the class the bare name finds this method, which takes no
// arguments, and the call would not compile.
void CreateCloneWizardSheet::submitCreation() { ::submitCreation(*m_state, m_viewModel); }

void CreateCloneWizardSheet::browseAppForWizard() { browseApplication(*m_state, m_viewModel); }

// Callers store the folder only on true. On false the reason is already in the state, so they
// return without touching the error; on true clearing an older error is left to them.
bool CreateCloneWizardSheet::acceptFolder(const QString &path)
{
    if (const std::optional<QString> problem = chosenDataFolderProblem(path, m_viewModel.language())) {
        m_state->setValidationError(problem);
        return false;
    }
    try {
        m_viewModel.bookmarkStore().saveBookmark(path);
    } catch (...) {
        // Without a bookmark the folder is still used; only later runs may not reach it.
    }
    return true;
}

// The index must lie within customDataFolders(), as the entry is set without a check.
void CreateCloneWizardSheet::chooseDataFolder(int index, const QString &suggestedName)
{
    const VantoLanguage l = m_viewModel.language();
    // The panel opens in the shared root, so it is made first, even when the user cancels; a
    // root that is no full path makes nothing (the line under its field says why).
    QString root = normalizedFolder(m_state->sharedDataRootPath());
    if (const std::optional<QString> problem = dataStoragePathProblem(m_state->sharedDataRootPath(), l)) {
        m_state->setValidationError(problem);
        // With an unusable root the panel still opens, in the home folder, while the message is
        // already set.
        root = QDir::homePath();
    } else if (!root.isEmpty()) {
        QDir().mkpath(root);
    }
    const std::optional<QString> folder = m_viewModel.askForLocation(
        {Prompts::OpenPanel::Choose::folder,
         vantoText(u"Choose Data Folder for "_s + suggestedName, suggestedName + u" İçin Veri Klasörü Seçin"_s, l), {}, root});
    // Cancelling and a refused folder both leave the earlier choice in place.
    if (!folder || !acceptFolder(*folder))
        return;
    // A copy is changed and handed back whole, so the change goes through the state's setter. It
    // is taken after the panel closes, so it starts from the current list.
    QList<std::optional<QString>> folders = m_state->customDataFolders();
    folders[index] = *folder;
    m_state->setCustomDataFolders(folders);
    m_state->setValidationError(std::nullopt);
}

// Unlike chooseDataFolder(), this makes no folder beforehand; the panel is simply given the
// current root, and the new one replaces it only once accepted.
void CreateCloneWizardSheet::chooseSharedDataRoot()
{
    const VantoLanguage l = m_viewModel.language();
    const std::optional<QString> folder = m_viewModel.askForLocation(
        {Prompts::OpenPanel::Choose::folder, vantoText(u"Choose Data Storage Folder"_s, u"Veri Depolama Klasörünü Seçin"_s, l), {},
         normalizedFolder(m_state->sharedDataRootPath())});
    if (!folder || !acceptFolder(*folder))
        return;
    m_state->setSharedDataRootPath(*folder);
    m_state->setValidationError(std::nullopt);
}

void CreateCloneWizardSheet::fetchFavicon() { fetchSiteIcon(*m_state, m_viewModel); }
