/*
 * Turns the view model's detected applications into a scrolling catalog and sends presses on its
 * cards back as clone requests. The constructor builds the header and a lazy card list once; after
 * that showApps() copies the filtered apps into m_apps and gives their paths to the list as keys.
 * The list calls back with a row number when it needs a card, and appCard() builds it from m_apps
 * at that row, so m_apps has to be in place before the keys are set. Scan, search and language
 * signals from the model bring later changes, and refreshHeader() takes its count from the same
 * m_apps.
 */
#include "Parvel/Panes/InstalledAppsCatalogPane.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "ParvelCore/Model/DetectedAppEngine.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoLazyCardList.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// The application's icon, 38 px, drawn again when the model has read it.
class AppIcon : public QWidget {
public:
    // Keeps its own copy of the app, because showApps() replaces m_apps as a whole while a card
    // made from the earlier list may still be on screen.
    AppIcon(CloneStudioViewModel &viewModel, const InstalledApp &app) : m_viewModel(viewModel), m_app(app)
    {
        setObjectName(u"appIcon"_s);
        setFixedSize(38, 38);
        // The signal names one path but reaches every live icon, so the comparison keeps the
        // others from repainting. With `this` as context the connection ends when the card is
        // destroyed.
        connect(&m_viewModel, &CloneStudioViewModel::appIconReady, this, [this](const QString &path) {
            if (path == m_app.path)
                update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The image is scaled to the widget's square below, whatever size it was read at; without
        // smoothing its edges would look jagged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Asked for at each paint instead of being stored, so the update() after appIconReady is
        // enough to bring in a newly read icon.
        const QImage icon = m_viewModel.appIcon(m_app);
        // Where the icon theme has no generic application icon either: the kit's plain tile.
        if (icon.isNull())
            VantoSymbolImage::paint(painter, u"app.fill"_s, rect(), VantoGlassTokens::textMuted());
        else
            painter.drawImage(QRectF(rect()), icon);
    }

private:
    // Held by reference, so the view model has to outlive the card.
    CloneStudioViewModel &m_viewModel;
    InstalledApp m_app;
};

} // namespace

InstalledAppsCatalogPane::InstalledAppsCatalogPane(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"installedAppsCatalogPane"_s);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"installedAppsCatalogPaneScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width; with the horizontal bar switched off, a card has
    // to fit by eliding or wrapping its texts.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    StudioWidgets::column(this, 0)->addWidget(scroll);

    auto *content = new QWidget;
    QBoxLayout *column = StudioWidgets::column(content, 10, {16, 16, 16, 16});
    auto *header = new QWidget;
    QBoxLayout *headerRow = StudioWidgets::row(header, 6, {0, 0, 0, 4});
    auto *texts = new QWidget;
    QBoxLayout *textColumn = StudioWidgets::column(texts, 2);
    m_title = StudioWidgets::label(u"catalogTitle"_s, vantoSystemFont(14, QFont::Bold), VantoGlassTokens::textPrimary());
    m_subtitle = StudioWidgets::label(u"catalogSubtitle"_s, vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
    m_subtitle->setWordWrap(true);
    textColumn->addWidget(m_title);
    textColumn->addWidget(m_subtitle);
    headerRow->addWidget(texts, 1);
    // Both header buttons start without a title. refreshHeader() gives them one, so the first
    // texts and a later language change take the same path.
    m_browse = new VantoGlassButtonStyle({});
    m_browse->setObjectName(u"browseAppButton"_s);
    connect(m_browse, &QAbstractButton::clicked, this, [this] { m_viewModel.presentBrowseAppPanel(); });
    headerRow->addWidget(m_browse);
    m_rescan = new VantoGlassButtonStyle({});
    m_rescan->setObjectName(u"rescanButton"_s);
    // Never disabled: a press during a scan starts no second one.
    connect(m_rescan, &QAbstractButton::clicked, this, [this] { m_viewModel.scanInstalledApps(true); });
    headerRow->addWidget(m_rescan);
    column->addWidget(header);
    // Thousands of entries: a card is made only when its row comes into view.
    m_cards = new VantoLazyCardList(*scroll, column->spacing(), [this](qsizetype row) { return appCard(m_apps.at(row)); });
    m_cards->setObjectName(u"installedAppCards"_s);
    column->addWidget(m_cards);
    column->addStretch(1);
    scroll->setWidget(content);
    // Has to come after setWidget(), which switches the widget's own background filling on; set
    // earlier, it would be undone and the content would cover what lies behind the pane.
    content->setAutoFillBackground(false);

    // A new scan or language makes the cards again; a search only picks among them.
    for (auto signal : {&CloneStudioViewModel::installedAppsChanged, &CloneStudioViewModel::languageChanged})
        connect(&m_viewModel, signal, this, [this] { showApps(true); });
    connect(&m_viewModel, &CloneStudioViewModel::searchQueryChanged, this, [this] { showApps(false); });
    // The start and end of a scan touch just the rescan button and the header texts; the cards
    // wait for installedAppsChanged.
    connect(&m_viewModel, &CloneStudioViewModel::isScanningAppsChanged, this, &InstalledAppsCatalogPane::refreshHeader);
    // No signal has arrived yet at this point, so the first cards and header texts are made by
    // hand.
    showApps(true);
}

void InstalledAppsCatalogPane::showApps(bool remake)
{
    // Taken before the keys are set, because the list's callback indexes m_apps by row: key number
    // 3 and m_apps.at(3) must mean the same app.
    m_apps = m_viewModel.filteredInstalledApps();
    QList<QString> keys;
    keys.reserve(m_apps.size());
    for (const InstalledApp &app : std::as_const(m_apps))
        keys.append(app.path);
    // The paths are often the same after a new scan or a language change, and unchanged keys would
    // leave the old cards standing. Emptying the list first makes it ask for new ones.
    if (remake)
        m_cards->setKeys(QList<QString>());
    m_cards->setKeys(keys);
    refreshHeader();
}

// Runs at the end of showApps() and also alone when scanning starts or stops. The number is that
// of the filtered list: with 120 apps found and 4 matching the search, the title says 4.
void InstalledAppsCatalogPane::refreshHeader()
{
    const VantoLanguage language = m_viewModel.language();
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    // The closing bracket is joined here so that both languages can share it: 12 apps give "12)",
    // and the title becomes "Installed Applications (12)".
    const QString count = QString::number(m_apps.size()) + u')';
    m_title->setText(text(u"Installed Applications ("_s + count, u"Kurulu Uygulamalar ("_s + count));
    m_subtitle->setText(text(u"Click ×1, ×2, or ×3 to generate independent isolated clones immediately."_s,
                             u"Bağımsız izole klonları anında oluşturmak için ×1, ×2 veya ×3'e tıklayın."_s));
    StudioWidgets::setSymbolTitle(m_browse, u"folder"_s, text(u"Browse Application…"_s, u"Uygulama Seç…"_s));
    // The rescan button's indicator: the spinner while a scan runs, else the arrow.
    m_rescan->setBusy(m_viewModel.isScanningApps());
    // While the spinner turns, the title is set alone, without a symbol beside it; once the scan
    // ends, the arrow comes back with the same words.
    if (m_viewModel.isScanningApps())
        m_rescan->setTitle(text(u"Rescan"_s, u"Yeniden Tara"_s));
    else
        StudioWidgets::setSymbolTitle(m_rescan, u"arrow.clockwise"_s, text(u"Rescan"_s, u"Yeniden Tara"_s));
}

// Makes one card without a parent and hands it to the lazy list that asked for it. Its texts are
// fixed in the language of that moment, which is why a language change goes through showApps(true)
// and does not update cards in place.
QWidget *InstalledAppsCatalogPane::appCard(const InstalledApp &app)
{
    const VantoLanguage language = m_viewModel.language();
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    auto *card = new VantoGlassSurface(12, VantoGlassTokens::surface1(), VantoGlassTokens::borderSubtle());
    card->setObjectName(u"installedAppCard"_s);
    card->setProperty("appPath", app.path);
    QBoxLayout *row = StudioWidgets::row(card, 12, {11, 11, 11, 11});
    row->addWidget(new AppIcon(m_viewModel, app));

    auto *info = new QWidget;
    QBoxLayout *infoColumn = StudioWidgets::column(info, 3);
    auto *nameLine = new QWidget;
    QBoxLayout *nameRow = StudioWidgets::row(nameLine, 6);
    auto *name = new VantoElidedLabel;
    name->setObjectName(u"appName"_s);
    name->setFont(vantoSystemFont(13.5, QFont::DemiBold));
    StudioWidgets::setTextColor(name, VantoGlassTokens::textPrimary());
    name->setText(app.name);
    nameRow->addWidget(name);
    auto *engine = StudioWidgets::pillTag(displayName(app.engine, language), StudioWidgets::accent());
    engine->setObjectName(u"engineTag"_s);
    nameRow->addWidget(engine);
    auto *strategy = StudioWidgets::pillTag(shortBadge(app.recommendedStrategy, language), VantoGlassTokens::success());
    strategy->setObjectName(u"strategyTag"_s);
    nameRow->addWidget(strategy);
    nameRow->addStretch(1);
    infoColumn->addWidget(nameLine);
    QLabel *note = StudioWidgets::label(u"compatibilityNote"_s, vantoSystemFont(11), VantoGlassTokens::textSecondary());
    note->setWordWrap(true);
    // At most two lines.
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2);
    // A note longer than the height cap is cut at its second line. For an app that cannot be
    // cloned, the card's tooltip further down repeats the note in full.
    note->setText(app.compatibilityNote(language));
    infoColumn->addWidget(note);
    row->addWidget(info, 1);
    row->addSpacing(8);

    auto *buttons = new QWidget;
    QBoxLayout *buttonRow = StudioWidgets::row(buttons, 5);
    const struct {
        int count;
        QString tip;
    } quick[] = {{1, text(u"Create 1 isolated clone"_s, u"1 adet izole klon oluştur"_s)},
                 {2, text(u"Create 2 isolated clones side-by-side"_s, u"Yan yana 2 izole klon oluştur"_s)},
                 {3, text(u"Create 3 isolated clones side-by-side"_s, u"Yan yana 3 izole klon oluştur"_s)}};
    for (const auto &[copies, tip] : quick) {
        const QString label = u"×"_s + QString::number(copies);
        // The two button classes differ, so one branch is cast to the common base to give the
        // conditional a single type. Just ×3 gets the primary style.
        VantoStyledButton *button = copies == 3 ? static_cast<VantoStyledButton *>(new VantoPrimaryButtonStyle(label))
                                                : new VantoGlassButtonStyle(label);
        button->setObjectName(u"quickClone"_s + QString::number(copies));
        button->setFont(vantoMonospaced(vantoSystemFont(11.5, QFont::Bold)));
        button->setToolTip(tip);
        // The app is captured by value: the reference passed in points into m_apps, which the next
        // search replaces, while the button may be pressed much later.
        connect(button, &QAbstractButton::clicked, this,
                [this, app, copies] { m_viewModel.quickCloneInstalledApp(app, copies); });
        buttonRow->addWidget(button);
    }
    auto *customize = new VantoGlassButtonStyle({});
    customize->setObjectName(u"customizeButton"_s);
    StudioWidgets::setSymbolTitle(customize, u"slider.horizontal.3"_s, {});
    customize->setToolTip(text(u"Customize badge, color & isolation options"_s, u"Rozet, renk ve izolasyon seçeneklerini özelleştir"_s));
    // The wizard is opened with the path alone, so no copy of the whole app is needed here.
    connect(customize, &QAbstractButton::clicked, this,
            [this, path = app.path] { m_viewModel.openCreateWizard(CloneKind::appInstance, path); });
    buttonRow->addWidget(customize);
    row->addWidget(buttons);
    // Listed with the reason it cannot be cloned (its note), dimmed, nothing to press.
    if (app.unavailableReason) {
        // Disabling the container disables the quick-clone buttons and the customize button with
        // it.
        buttons->setEnabled(false);
        card->setToolTip(app.compatibilityNote(language));
        // setGraphicsEffect() hands the effect to the card, which deletes it. It applies to the
        // card with its children, so icon, tags and buttons fade together.
        auto *dimmed = new QGraphicsOpacityEffect(card);
        dimmed->setOpacity(0.45);
        card->setGraphicsEffect(dimmed);
    }
    return card;
}
