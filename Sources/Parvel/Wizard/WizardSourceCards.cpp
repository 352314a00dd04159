/*
 * Builds the first page of the creation wizard: a picker for installed applications, a form for a
 * web app, and a card that edits the icon style. The cards are widget trees wired to the wizard's
 * shared state: user input goes through the state's setters, and the state's change signals run
 * small closures that write the current values back into the widgets. The source cards' closures
 * are also called once while a card is built, because a signal reports changes and not the
 * starting values. The page builds both source cards and switches between them by visibility as
 * the kind changes.
 */
#include "Parvel/Wizard/WizardPages.h"

#include "Parvel/Editors/IconAppearanceEditorView.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/Wizard/WizardSubmission.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "Parvel/Wizard/CreateCloneWizardSheet.h"
#include "ParvelCore/Model/WebAppPreset.h"
#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoHexColor.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace WizardPages {

using StudioWidgets::column;
using StudioWidgets::row;

namespace {

// One application of the picker's strip: its icon (34) over its name (11, one line, 82 wide),
// on a rounded rectangle that lights up while the application is the chosen one. Tiles are
// kept and given other applications as the search changes. One that cannot be cloned is
// dimmed, says why as its help text and cannot be chosen.
class AppTile : public QAbstractButton {
public:
    AppTile(CloneStudioViewModel &viewModel, QColor accent) : m_viewModel(viewModel), m_accent(std::move(accent))
    {
        setObjectName(u"appTile"_s);
        setCursor(Qt::PointingHandCursor);
        // The height is measured with the bold font even though the tile starts unselected, so
        // choosing an application, which turns its name bold, never changes the tile's size. The
        // width comes to 7 + 82 + 7 = 96.
        setFixedSize(7 + 82 + 7, 7 + 34 + 5 + QFontMetrics(nameFont(true)).height() + 7);
        // The path is compared when the signal arrives, not when the connection is made, because a
        // tile may have been given another application in the meantime.
        connect(&m_viewModel, &CloneStudioViewModel::appIconReady, this, [this](const QString &path) {
            if (path == m_app.path)
                update();
        });
    }

    const InstalledApp &app() const { return m_app; }
    // Returns early when nothing differs, so a refresh of the whole strip repaints just the tiles
    // whose application or selection changed. Everything derived from the application is set again
    // here, since the tile may have shown another one before.
    void setApp(const InstalledApp &app, bool selected)
    {
        if (app == m_app && selected == m_selected)
            return;
        m_app = app;
        m_selected = selected;
        // The painting takes the name from m_app; the button's text is what accessibility tools
        // read.
        setText(app.name);
        setProperty("appPath", app.path);
        // A disabled button emits no clicked(), which is what keeps an unavailable application
        // from being chosen; paintEvent() reads the same flag to dim the tile.
        setEnabled(!app.unavailableReason);
        setToolTip(app.unavailableReason ? app.compatibilityNote(m_viewModel.language()) : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!isEnabled())
            painter.setOpacity(0.4);
        if (m_selected)
            VantoGlassShape::paint(painter, QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, withOpacity(m_accent, 0.24));
        else
            VantoGlassShape::paint(painter, rect(), 10, VantoGlassTokens::surface2(), VantoGlassTokens::borderSubtle());
        if (m_selected) {
            // 1.5 points inside the edge.
            painter.setPen(QPen(m_accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            // The pen is centred on its path, so an inset of half its width, 0.75, puts the
            // stroke's outer side on the tile's edge. The corner radius shrinks by the same
            // amount, from 10 to 9.25, to stay concentric.
            painter.drawPath(VantoGlassShape::path(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 9.25));
        }
        // Looked up as it is drawn: only tiles on show ask for their icons.
        const QImage icon = m_viewModel.appIcon(m_app);
        // Centred across the tile: at a width of 96 the icon starts at (96 - 34) / 2 = 31 and ends
        // at 65.
        const QRectF iconPlace((width() - 34) / 2.0, 7, 34, 34);
        // A null image gets the placeholder symbol. When appIconReady names this tile's path, the
        // tile repaints and looks the icon up again.
        if (icon.isNull())
            VantoSymbolImage::paint(painter, u"app.fill"_s, iconPlace, VantoGlassTokens::textMuted());
        else
            painter.drawImage(iconPlace, icon);
        painter.setFont(nameFont(m_selected));
        painter.setPen(VantoGlassTokens::textPrimary());
        // What is left below the icon and its gap, less the bottom padding, is exactly the font
        // height the constructor reserved. These offsets have to change together with
        // setFixedSize() there.
        const QRectF name(7, 7 + 34 + 5, 82, height() - 7 - 34 - 5 - 7);
        painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         QFontMetricsF(painter.font()).elidedText(m_app.name, Qt::ElideRight, name.width()));
    }

private:
    // Shared by the constructor's measurement and the painting, so the reserved height and the
    // drawn text cannot drift apart.
    static QFont nameFont(bool selected) { return vantoSystemFont(11, selected ? QFont::Bold : QFont::Medium); }

    // Held by reference, so the view model must outlive the tile.
    CloneStudioViewModel &m_viewModel;
    QColor m_accent;
    // Default-constructed until the first setApp(); the strip calls that in the same refresh()
    // that creates the tile.
    InstalledApp m_app;
    bool m_selected = false;
};

// The tiles of the filtered applications, side by side (spacing 8), in a strip that scrolls
// sideways without indicators.
class TileStrip : public QScrollArea {
public:
    TileStrip(CreateCloneWizardSheet &sheet) : m_sheet(sheet)
    {
        setObjectName(u"appTileStrip"_s);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Lets the inner widget grow to fill the viewport when there are few tiles, and keep its
        // own minimum width, and so scroll, when there are many.
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        auto *tiles = new QWidget;
        tiles->setObjectName(u"appTiles"_s);
        m_row = row(tiles, 8);
        // The stretch stays the last item of the row and takes up the spare width, so a few tiles
        // gather at the leading edge instead of spreading out.
        m_row->addStretch(1);
        setWidget(tiles);
        tiles->setAutoFillBackground(false);
        // A temporary tile is built just to read its height and is gone at the end of the
        // statement. Tiles have a fixed size, so one stands for them all.
        setFixedHeight(AppTile(sheet.viewModel(), sheet.accent()).height());
    }

    // Matches the pool of tiles to the filtered list: first adds tiles until there are enough,
    // then gives tile i application i and hides the surplus. With 12 tiles and 3 matches, tiles 0
    // to 2 are filled and 3 to 11 are hidden, ready for a wider search.
    void refresh()
    {
        CreateWizardUIState &state = m_sheet.uiState();
        const QList<InstalledApp> apps = filterPickerApps(m_sheet.viewModel().installedApps(), state.appSearch());
        // Selection is matched by path. The chosen application may be filtered out by the search;
        // then no tile lights up, but the state keeps its choice.
        const QString chosen = state.selectedApp() ? state.selectedApp()->path : QString();
        while (m_tiles.size() < apps.size()) {
            auto *tile = new AppTile(m_sheet.viewModel(), m_sheet.accent());
            // The closure outlives this call, so it captures a pointer to the state and not the
            // local reference. The state is also the connection's context, which ends the
            // connection if the state goes first.
            CreateWizardUIState *target = &state;
            connect(tile, &QAbstractButton::clicked, target, [target, tile] {
                // A copy, because app() returns a reference into the tile, and the setters below
                // can lead back into refresh(), which may assign that member while it is still
                // being read.
                const InstalledApp app = tile->app();
                target->setSelectedApp(app);
                // Choosing an application replaces whatever base name was typed before.
                target->setCustomBaseName(app.name);
                target->setValidationError(std::nullopt);
            });
            // Inserting at the current tile count puts the new tile after the existing ones and
            // before the stretch, so layout order and m_tiles order stay the same: with 3 tiles,
            // the fourth goes in at index 3.
            m_row->insertWidget(int(m_tiles.size()), tile);
            m_tiles.append(tile);
        }
        for (qsizetype index = 0; index < m_tiles.size(); ++index) {
            AppTile *tile = m_tiles[index];
            const bool shown = index < apps.size();
            if (shown)
                tile->setApp(apps[index], apps[index].path == chosen);
            // A hidden tile takes no room in the row and is not painted, so it asks for no icon.
            // It keeps its former application until it is needed again.
            tile->setVisible(shown);
        }
    }

private:
    CreateCloneWizardSheet &m_sheet;
    QHBoxLayout *m_row;
    // In layout order. The tiles belong to the scrolled widget; this list just finds them again
    // and never shrinks.
    QList<AppTile *> m_tiles;
};

// The chosen application's compatibility: verified with its engine and strategy, or its note.
QWidget *detailsRow(CreateCloneWizardSheet &sheet)
{
    CreateWizardUIState *state = &sheet.uiState();
    const VantoLanguage l = sheet.viewModel().language();
    QWidget *box = new VantoGlassSurface(8, withOpacity(Qt::black, 0.22));
    box->setObjectName(u"appDetailsRow"_s);
    QHBoxLayout *layout = row(box, 8);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *symbol = new VantoSymbolView(u"info.circle.fill"_s, 13, sheet.accent());
    symbol->setObjectName(u"appDetailsSymbol"_s);
    QLabel *text = StudioWidgets::label(u"appDetailsText"_s, vantoSystemFont(11), VantoGlassTokens::textSecondary());
    text->setWordWrap(true);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    // Copied out so that the closure below does not have to hold on to the sheet.
    const QColor accent = sheet.accent();
    const auto sync = [box, symbol, text, state, l, accent] {
        const std::optional<InstalledApp> &app = state->selectedApp();
        box->setVisible(app.has_value());
        // With nothing chosen the row is hidden and there is no application to read, so the rest
        // must not run.
        if (!app)
            return;
        if (app->isVerifiedCompatible) {
            // The tail common to both languages, including the closing bracket; each sentence
            // below opens it. The result reads "... Parvel (engine · strategy)."
            const QString details = displayName(app->engine, l) + u" · "_s + shortBadge(app->recommendedStrategy, l) + u")."_s;
            symbol->setSymbolName(u"checkmark.seal.fill"_s);
            symbol->setColor(VantoGlassTokens::success());
            text->setText(vantoText(u"Verified compatible with Parvel ("_s + details,
                                    u"Bu uygulama test edildi ve Parvel ile uyumlu olduğu doğrulandı ("_s + details, l));
        } else {
            // Symbol and colour are both set again here, because the row may last have shown a
            // verified application with the green seal.
            symbol->setSymbolName(u"info.circle.fill"_s);
            symbol->setColor(accent);
            text->setText(vantoText(app->compatibilityNoteEN, app->compatibilityNoteTR, l));
        }
        // A native program's clone is an instance of its own only on a bus of its own.
        if (isNativeVirtualHome(app->recommendedStrategy))
            // A note with markup is read as rich text, where only a tag breaks the line.
            text->setText(text->text() + (Qt::mightBeRichText(text->text()) ? u"<br>"_s : u"\n"_s) + ownSessionBusText(l));
    };
    // The box is the context, so the connection ends with the row and the captured label and
    // symbol are not touched after they are gone.
    QObject::connect(state, &CreateWizardUIState::selectedAppChanged, box, sync);
    sync();
    return box;
}

// A ready-made service: a glass button with a dot (7) in the service's colour before its
// name (11, medium).
class PresetChip : public VantoGlassButtonStyle {
public:
    PresetChip(const WebAppPreset &preset) : VantoGlassButtonStyle(preset.name), m_dot(VantoHexColor::parseHexColor(preset.colorHex))
    {
        setObjectName(u"presetChip_"_s + preset.id);
        setFont(vantoSystemFont(11, QFont::Medium));
    }
    // Room for the dot (7) and the gap after it (5). paintEvent() counts the same 12 when it
    // centres the content.
    QSize sizeHint() const override { return VantoGlassButtonStyle::sizeHint() + QSize(7 + 5, 0); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        preparePainter(painter);
        paintBackground(painter, rect());
        const QFontMetricsF metrics(font());
        const qreal titleWidth = metrics.horizontalAdvance(title());
        // Dot, gap and name are centred as one block. At a width of 100 with a name 58 wide the
        // block is 70 and x is 15: the dot spans 15 to 22 and the name starts at 27. Right to
        // left, the dot starts at 100 - 15 - 7 = 78 and the name runs from 15 to 73, leaving the
        // same gap of 5.
        const qreal x = (width() - (7 + 5 + titleWidth)) / 2;
        // The dot stands before the name in the reading direction.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        const qreal dotX = rightToLeft ? width() - x - 7 : x;
        const qreal titleX = rightToLeft ? x : x + 12;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot);
        painter.drawEllipse(QRectF(dotX, (height() - 7) / 2.0, 7, 7));
        painter.setFont(font());
        painter.setPen(labelColor());
        // titleX is already mirrored for the reading direction. The extra point of width leaves
        // some slack over the measured name for rounding.
        painter.drawText(QRectF(titleX, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         vantoShownIn(layoutDirection(), title()));
    }

private:
    QColor m_dot;
};

} // namespace

// Takes a fresh snapshot of the state at each call; nothing links the result to later changes, so
// callers have to ask again after one.
ClonePreviewInputs previewInputs(const CreateWizardUIState &state)
{
    ClonePreviewInputs inputs;
    inputs.kind = state.kind();
    if (state.selectedApp())
        inputs.sourceAppPath = state.selectedApp()->path;
    inputs.displayName = state.effectiveBaseName();
    // The address stays in the state when the kind changes, so it is passed on just for a web app
    // and does not reach the preview of another kind.
    if (state.kind() == CloneKind::webApp)
        inputs.webURL = state.webURL();
    inputs.iconStyle = state.iconStyle();
    return inputs;
}

QWidget *appPickerCard(CreateCloneWizardSheet &sheet)
{
    CreateWizardUIState *state = &sheet.uiState();
    const VantoLanguage l = sheet.viewModel().language();
    auto *content = new QWidget;
    QVBoxLayout *layout = column(content, 10);

    // Made without a widget; addLayout() below hands it to the card's column, which then owns it
    // and parents its widgets.
    QHBoxLayout *titleRow = StudioWidgets::row(nullptr, 10);
    titleRow->addWidget(StudioWidgets::heading(u"sourceAppHeading"_s, u"app.dashed"_s, vantoText(u"Source Application"_s, u"Uygulama"_s, l),
                                                vantoSystemFont(13, QFont::Bold), sheet.accent()));
    titleRow->addStretch(1);
    VantoStyledButton *browse =
        StudioWidgets::glassButton(u"browseAppButton"_s, u"folder"_s, vantoText(u"Browse Any App…"_s, u"Farklı Uygulama Seç…"_s, l));
    QObject::connect(browse, &QAbstractButton::clicked, &sheet, &CreateCloneWizardSheet::browseAppForWizard);
    titleRow->addWidget(browse);
    layout->addLayout(titleRow);

    QHBoxLayout *fields = StudioWidgets::row(nullptr, 8);
    QLineEdit *search = StudioWidgets::glassField(u"appSearchField"_s, vantoText(u"Filter installed apps (Antigravity, Chrome, Discord, Slack…)"_s,
                                                                  u"Kurulu uygulamaları filtrele (Antigravity, Chrome, Discord, Slack…)"_s, l));
    QLineEdit *baseName = StudioWidgets::glassField(u"baseNameField"_s, vantoText(u"Shortcut base name"_s, u"Kısayol adı"_s, l));
    baseName->setFixedWidth(210);
    fields->addWidget(search, 1);
    fields->addWidget(baseName);
    layout->addLayout(fields);
    // textEdited is emitted for the user's typing but not for text set by code, so the closures
    // below can write the state's value back into the fields without starting a loop.
    QObject::connect(search, &QLineEdit::textEdited, state, &CreateWizardUIState::setAppSearch);
    QObject::connect(baseName, &QLineEdit::textEdited, state, &CreateWizardUIState::setCustomBaseName);
    const auto showSearch = [search, state] { StudioWidgets::showText(search, state->appSearch()); };
    const auto showBaseName = [baseName, state] { StudioWidgets::showText(baseName, state->customBaseName()); };
    QObject::connect(state, &CreateWizardUIState::appSearchChanged, search, showSearch);
    QObject::connect(state, &CreateWizardUIState::customBaseNameChanged, baseName, showBaseName);
    showSearch();
    showBaseName();

    auto *strip = new TileStrip(sheet);
    layout->addWidget(strip);
    const auto refresh = [strip] { strip->refresh(); };
    // The strip depends on three things: the filter text, the chosen application, and the list of
    // installed ones, which can change while the card is open. Each has to trigger a refresh.
    QObject::connect(state, &CreateWizardUIState::appSearchChanged, strip, refresh);
    QObject::connect(state, &CreateWizardUIState::selectedAppChanged, strip, refresh);
    QObject::connect(&sheet.viewModel(), &CloneStudioViewModel::installedAppsChanged, strip, refresh);
    refresh();

    layout->addWidget(detailsRow(sheet));
    auto *card = new VantoGlassCard(14, 14, content);
    card->setObjectName(u"appPickerCard"_s);
    return card;
}

QWidget *webAppSourceCard(CreateCloneWizardSheet &sheet)
{
    CreateWizardUIState *state = &sheet.uiState();
    CreateCloneWizardSheet *owner = &sheet;
    const VantoLanguage l = sheet.viewModel().language();
    auto *content = new QWidget;
    QVBoxLayout *layout = column(content, 10);
    layout->addWidget(StudioWidgets::heading(u"webSourceHeading"_s, u"globe"_s,
                                              vantoText(u"Website URL or 1-Click Preset"_s, u"Web Adresi veya Tek Tık Şablon"_s, l),
                                              vantoSystemFont(13, QFont::Bold), sheet.accent()));

    QHBoxLayout *fields = StudioWidgets::row(nullptr, 8);
    QLineEdit *name = StudioWidgets::glassField(u"webNameField"_s, vantoText(u"App Name (e.g. WhatsApp)"_s, u"Uygulama Adı (ör. WhatsApp)"_s, l));
    name->setFixedWidth(190);
    QLineEdit *address = StudioWidgets::glassField(u"webURLField"_s, u"https://web.whatsapp.com"_s);
    auto *fetch = new VantoGlassButtonStyle(vantoText(u"Fetch Icon"_s, u"İkonu Getir"_s, l));
    fetch->setObjectName(u"fetchIconButton"_s);
    fetch->setSymbol(u"sparkles.rectangle.stack"_s);
    fields->addWidget(name);
    fields->addWidget(address, 1);
    fields->addWidget(fetch);
    layout->addLayout(fields);
    // Writes the same base name as the picker card's field, so a name typed on one card also
    // appears on the other.
    QObject::connect(name, &QLineEdit::textEdited, state, &CreateWizardUIState::setCustomBaseName);
    QObject::connect(address, &QLineEdit::textEdited, state, &CreateWizardUIState::setWebURL);
    QObject::connect(fetch, &QAbstractButton::clicked, owner, &CreateCloneWizardSheet::fetchFavicon);

    QHBoxLayout *agentRow = StudioWidgets::row(nullptr, 8);
    QLabel *agentCaption = StudioWidgets::label(u"userAgentCaption"_s, vantoSystemFont(11), VantoGlassTokens::textSecondary());
    agentCaption->setText(vantoShownIn(l.layoutDirection(), u"User-Agent:"_s)); // a name, read left to right
    agentRow->addWidget(agentCaption);
    QComboBox *agent = StudioWidgets::popUpPicker(u"userAgentPicker"_s);
    agent->setFixedWidth(185);
    // An item's index in the picker is its index in this array; the items are added in this order
    // and both lookups below rely on it. A new entry also needs the bound of 4 raised in both
    // places.
    const WebAppUserAgentPreset agents[] = {WebAppUserAgentPreset::defaultWebKit, WebAppUserAgentPreset::safariDesktop,
                                            WebAppUserAgentPreset::chromeDesktop, WebAppUserAgentPreset::mobileSafari};
    for (const WebAppUserAgentPreset preset : agents)
        agent->addItem(title(preset, l));
    // activated is emitted for the user's choice and not for setCurrentIndex(), so the sync below
    // does not write back to the state. The closure holds its own copy of the array.
    QObject::connect(agent, &QComboBox::activated, state, [state, agents](int index) {
        if (index >= 0 && index < 4)
            state->setWebUserAgentPreset(agents[index]);
    });
    agentRow->addWidget(agent);
    agentRow->addStretch(1);
    layout->addLayout(agentRow);

    auto *chips = new QWidget;
    chips->setObjectName(u"presetChips"_s);
    auto *flow = new VantoFlowLayout(6, 6, chips);
    QList<QPair<PresetChip *, QString>> chipAddresses;
    for (const WebAppPreset &preset : WebAppPreset::curated()) {
        auto *chip = new PresetChip(preset);
        // The preset is captured by value, since the loop's reference does not last until the
        // click. A preset fills both name and address, then clears any earlier validation error.
        QObject::connect(chip, &QAbstractButton::clicked, state, [state, preset] {
            state->setCustomBaseName(preset.name);
            state->setWebURL(preset.url);
            state->setValidationError(std::nullopt);
        });
        flow->addWidget(chip);
        chipAddresses.append({chip, preset.url});
    }
    layout->addWidget(chips);

    // Captures copies, including the list of chips, so it has to be created after the loop has
    // filled that list; chips added later would never be marked active.
    const auto sync = [=] {
        StudioWidgets::showText(name, state->customBaseName());
        StudioWidgets::showText(address, state->webURL());
        // An exact comparison of text: a chip lights up when its address is in the field, whether
        // clicked or typed, and goes out as soon as one character differs.
        for (const auto &[chip, url] : chipAddresses)
            chip->setActive(state->webURL() == url);
        for (int index = 0; index < 4; ++index)
            if (agents[index] == state->webUserAgentPreset())
                agent->setCurrentIndex(index);
        fetch->setBusy(state->isFetchingFavicon());
        // Disabled while a fetch is running, so a second click cannot start another one.
        fetch->setEnabled(!state->isFetchingFavicon());
    };
    // One closure serves all four signals and refreshes the whole card each time. The content
    // widget is the context, so the connections end with the widgets the closure points to.
    for (auto signal : {&CreateWizardUIState::customBaseNameChanged, &CreateWizardUIState::webURLChanged,
                        &CreateWizardUIState::webUserAgentPresetChanged, &CreateWizardUIState::isFetchingFaviconChanged})
        QObject::connect(state, signal, content, sync);
    sync();
    auto *card = new VantoGlassCard(14, 14, content);
    card->setObjectName(u"webAppSourceCard"_s);
    return card;
}

QWidget *step1AppearanceAndCopies(CreateCloneWizardSheet &sheet)
{
    CreateWizardUIState *state = &sheet.uiState();
    const VantoLanguage l = sheet.viewModel().language();
    auto *page = new QWidget;
    page->setObjectName(u"step1Page"_s);
    QVBoxLayout *layout = column(page, 14);
    QWidget *picker = appPickerCard(sheet);
    QWidget *web = webAppSourceCard(sheet);
    layout->addWidget(picker);
    layout->addWidget(web);
    // The two conditions are opposites, so exactly one source card is shown. The hidden one stays
    // connected to the state and is up to date when the kind switches back.
    const auto showSource = [state, picker, web] {
        picker->setVisible(state->kind() != CloneKind::webApp);
        web->setVisible(state->kind() == CloneKind::webApp);
    };
    QObject::connect(state, &CreateWizardUIState::kindChanged, page, showSource);
    showSource();
    layout->addWidget(multiCopyCard(sheet));

    auto *styleContent = new QWidget;
    QVBoxLayout *styleLayout = column(styleContent, 8);
    styleLayout->addWidget(StudioWidgets::heading(u"iconStyleHeading"_s, u"textformat.abc.dottedunderline"_s,
                                                   vantoText(u"Shortcut Icon & Label Style"_s, u"Kısayol Simgesi & Etiket Stili"_s, l),
                                                   vantoSystemFont(13, QFont::Bold), sheet.accent()));
    auto *editor = new IconAppearanceEditorView(state->iconStyle(), previewInputs(*state), l, true,
                                                VantoProductPalette(VantoProductPalette::deepCobalt).accentColor());
    editor->setObjectName(u"iconAppearanceEditor"_s);
    // Edits go to the state, and the state's style goes back to the editor through the next
    // connection, so a style set elsewhere shows up here as well.
    QObject::connect(editor, &IconAppearanceEditorView::styleEdited, state, &CreateWizardUIState::setIconStyle);
    QObject::connect(state, &CreateWizardUIState::iconStyleChanged, editor, [editor, state] { editor->setStyle(state->iconStyle()); });
    const auto updatePreview = [editor, state] { editor->setPreviewInputs(previewInputs(*state)); };
    // These signals cover the kind, application, name and address that previewInputs() reads. A
    // changed icon style reaches the editor through setStyle() above instead. If previewInputs()
    // comes to read more of the state, its signal belongs in this list.
    for (auto signal : {&CreateWizardUIState::kindChanged, &CreateWizardUIState::selectedAppChanged,
                        &CreateWizardUIState::customBaseNameChanged, &CreateWizardUIState::webURLChanged})
        QObject::connect(state, signal, editor, updatePreview);
    styleLayout->addWidget(editor);
    auto *styleCard = new VantoGlassCard(14, 14, styleContent);
    styleCard->setObjectName(u"iconStyleCard"_s);
    layout->addWidget(styleCard);
    return page;
}

} // namespace WizardPages
