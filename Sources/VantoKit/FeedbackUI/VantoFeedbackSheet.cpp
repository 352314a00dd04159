/*
 * Builds the feedback form and the receipt that replaces it, and ties both to a
 * VantoFeedbackSheetState that holds what the user entered. The build methods create the widgets
 * and keep the changing ones in members; bind() must come after them because it connects and fills
 * those members. From then on control goes round: input and clicks call the state, the state's
 * change signals run the show methods, and these read the state afresh and update the widgets. The
 * form and the receipt both exist from the start, and showReceipt() makes one of them visible.
 */
#include "VantoKit/FeedbackUI/VantoFeedbackSheet.h"

#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoProminentButton.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Chrome/VantoSymbolButton.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A named symbol as large as it stands beside text in `font`.
VantoSymbolView *symbol(const QString &name, const QFont &font, const QColor &color)
{
    // Has no parent yet; the layout it is added to gives it one.
    auto *image = new VantoSymbolView(name, VantoSymbolImage::sizeFor(font), color);
    image->setObjectName(u"symbol"_s);
    return image;
}

// One kind of feedback as a selectable chip: its symbol and title, brighter with an accent
// outline when chosen.
class KindChip : public QAbstractButton {
public:
    KindChip(VantoFeedbackKind kind, VantoLanguage language, QColor accent)
        : m_accent(std::move(accent))
    {
        setObjectName(u"kindChip-"_s + kind.rawValue());
        // The title is the label below, shown as written ("Feature & Improvement").
        setAccessibleName(kind.title(language));
        // Checked means chosen. The sheet's showKind() sets it from the state, so the chips need
        // no button group.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_symbol = symbol(kind.symbolName(), vantoSystemFont(13), VantoGlassTokens::textSecondary());
        m_title =
            vantoPlainLabel(kind.title(language), vantoFont(VantoTextStyle::caption, QFont::Medium), Qt::white, u"kindTitle"_s);
        // Mouse events pass through the symbol and the title to the chip, so its whole area acts
        // as one button.
        m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        QBoxLayout *layout = VantoBoxLayout::row(this, 8, {10, 8, 10, 8});
        layout->addWidget(m_symbol);
        layout->addWidget(m_title);
        layout->addStretch();
        // toggled fires for a click and for setChecked() from showKind() alike, so the look
        // follows the checked state either way. The outline is drawn in paintEvent(), hence the
        // update().
        connect(this, &QAbstractButton::toggled, this, [this](bool selected) {
            m_title->setFont(vantoFont(VantoTextStyle::caption, selected ? QFont::DemiBold : QFont::Medium));
            m_symbol->setColor(selected ? m_accent : VantoGlassTokens::textSecondary());
            update();
        });
    }

    // The vertical policy is Fixed, so this hint, taken from the row of symbol and title, is also
    // the chip's height.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // QAbstractButton leaves painting to its subclasses. Only the background and outline are drawn
    // here; the symbol and title are child widgets that draw themselves on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool selected = isChecked();
        VantoGlassShape::paint(painter, rect(), 10, selected ? VantoGlassTokens::surface3() : VantoGlassTokens::surface1(),
                               selected ? withOpacity(m_accent, 0.85) : VantoGlassTokens::borderSubtle());
    }
    // The chips act as a group: a click chooses, it never unchooses.
    void nextCheckState() override { setChecked(true); }

private:
    // Colours the symbol and the outline while the chip is checked.
    QColor m_accent;
    // Both are children of the chip through its layout and go with it; the pointers are kept for
    // the toggled handler.
    VantoSymbolView *m_symbol;
    QLabel *m_title;
};

// Builds one tile of the strip without a parent; showScreenshots() puts it into a layout, which
// takes it over. `onRemove` runs from the event loop and only while the tile lives, since the tile
// is the context of the connection.
QWidget *screenshotTile(const VantoFeedbackScreenshot &screenshot, VantoLanguage language, const QString &removeTitle,
                        const std::function<void()> &onRemove)
{
    auto *tile = new VantoGlassSurface(10, VantoGlassTokens::surface1());
    tile->setObjectName(u"screenshotTile"_s);
    tile->setProperty("filename", screenshot.filename);
    // The 112 wide thumbnail plus a margin of 6 on each side: 112 + 6 + 6 = 124.
    tile->setFixedWidth(124);
    QBoxLayout *layout = VantoBoxLayout::column(tile, 4, {6, 6, 6, 6});
    // Bytes that Qt cannot decode leave out the thumbnail only: the tile still shows its size and
    // can be removed.
    if (const QImage image = QImage::fromData(screenshot.data); !image.isNull()) {
        // The screenshot filling 112 by 68, cut to rounded corners.
        auto *thumbnail = new VantoRoundedImageView(QSize(112, 68), 8, image, Qt::KeepAspectRatioByExpanding);
        thumbnail->setObjectName(u"thumbnail"_s);
        layout->addWidget(thumbnail);
    }

    auto *footer = new QWidget;
    QBoxLayout *footerLayout = VantoBoxLayout::row(footer, 4);
    footerLayout->addWidget(vantoPlainLabel(screenshot.formattedSize(language), vantoMonospaced(vantoFont(VantoTextStyle::caption2)),
                                            VantoGlassTokens::textMuted(), u"sizeLabel"_s));
    // Pushes the remove button to the far end of the footer.
    footerLayout->addStretch();
    auto *remove = new VantoSymbolButton(u"xmark.circle.fill"_s, vantoFont(VantoTextStyle::caption),
                                         VantoGlassTokens::danger(), removeTitle);
    remove->setObjectName(u"removeButton"_s);
    remove->setCursor(Qt::PointingHandCursor);
    // Later: removing rebuilds the strip, and this button must not go while it is clicking.
    QObject::connect(remove, &QAbstractButton::clicked, tile, onRemove, Qt::QueuedConnection);
    footerLayout->addWidget(remove);
    layout->addWidget(footer);
    return tile;
}

// Takes the mark of the identity the name resolves to; a name that resolves to none gets the mark
// of the running app.
VantoBrandMarkStyle brandStyle(const QString &appName)
{
    if (const std::optional<VantoAppIdentity> identity = VantoAppIdentity::resolve(appName))
        return VantoBrandMarkStyle::app(*identity);
    return VantoBrandMarkStyle::currentApp();
}

// Gives the sheet's secondary buttons one look. The caller connects the click and adds the button
// to a layout, which becomes responsible for it.
VantoGlassButtonStyle *glassButton(const QString &title, const QString &symbolName, const QString &objectName)
{
    auto *button = new VantoGlassButtonStyle(title);
    button->setObjectName(objectName);
    button->setSymbol(symbolName);
    button->setFont(vantoFont(VantoTextStyle::caption));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The state, the palette and the close callback are set before the body runs, because the build
// methods read all three. An empty `onClose` means the host offers no way to close from here: the
// Escape shortcut, the header's close button and the receipt's Done button are then not created.
VantoFeedbackSheet::VantoFeedbackSheet(const QString &appName, const VantoAppVersion &version,
                                       VantoProductPalette palette, VantoLanguage language,
                                       const std::optional<QString> &baseURL, OnClose onClose, QWidget *parent)
    : QWidget(parent)
    , m_state(new VantoFeedbackSheetState(appName, version, language, baseURL, this))
    , m_palette(palette)
    , m_onClose(std::move(onClose))
{
    setObjectName(u"feedbackSheet"_s);
    setMinimumSize(560, 540);
    vantoContentLayoutDirection(this, language);
    // Belongs to no layout: resizeEvent() keeps it as large as the sheet, and lower() further down
    // puts it behind the scroll area.
    m_ground = new VantoGroundBackground(palette, this);

    auto *content = new QWidget;
    content->setObjectName(u"feedbackSheetContent"_s);
    QBoxLayout *layout = VantoBoxLayout::column(content, 16, {20, 20, 20, 20});
    layout->addWidget(buildHeader());
    m_composer = buildComposer();
    layout->addWidget(m_composer);
    m_receiptCard = buildReceiptCard();
    layout->addWidget(m_receiptCard);
    // Takes the spare height, so the visible card stays at the top instead of being stretched or
    // centred.
    layout->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"feedbackSheetScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The ground shows through the scroll area: setWidget() makes the content opaque.
    scroll->setWidget(content);
    // Must follow setWidget(): cleared earlier, the content's flag would be switched on again
    // there.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    QBoxLayout *outer = VantoBoxLayout::column(this, 0);
    outer->addWidget(scroll);
    m_ground->lower();

    // The shortcut's context covers the sheet and its children, so Escape also works while a text
    // field has the focus, but not from other parts of the window.
    if (m_onClose) {
        auto *cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        cancel->setContext(Qt::WidgetWithChildrenShortcut);
        connect(cancel, &QShortcut::activated, this, [this] { m_onClose(); });
    }
    // Choosing files asks the user through the desktop's file dialog, over this sheet.
    m_state->setFilePicker([this] {
        // Cancelling gives an empty list. The patterns are listed in both letter cases because a
        // file dialog may match them case-sensitively.
        return QFileDialog::getOpenFileNames(this, text(u"Choose Image…"_s, u"Görsel Seç…"_s), {},
                                             text(u"Images"_s, u"Görseller"_s) +
                                                 u" (*.png *.jpg *.jpeg *.webp *.gif *.PNG *.JPG *.JPEG *.WEBP *.GIF)"_s);
    });
    // Last, because it dereferences the fields, chips and cards made above.
    bind();
}

// Reads the language from the state at each call. Labels that are built once keep the wording
// chosen then, while the show methods ask again whenever they run.
QString VantoFeedbackSheet::text(const QString &english, const QString &turkish) const
{
    return vantoText(english, turkish, m_state->language());
}

void VantoFeedbackSheet::resizeEvent(QResizeEvent *event)
{
    // No layout manages the ground, so without this it would keep its old size when the sheet
    // grows.
    m_ground->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// Lays out the brand mark, the two lines of text and, when the host can close the sheet, a close
// button. The mark and the button are aligned to the top, so they stay level with the title when
// the text wraps.
QWidget *VantoFeedbackSheet::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"feedbackHeader"_s);
    QBoxLayout *layout = VantoBoxLayout::row(header, 12);
    layout->setAlignment(Qt::AlignTop);
    auto *mark = new VantoBrandMark(28, brandStyle(m_state->appName()));
    mark->setObjectName(u"brandMark"_s);
    layout->addWidget(mark, 0, Qt::AlignTop);

    auto *texts = new QWidget;
    QBoxLayout *textLayout = VantoBoxLayout::column(texts, 4);
    QLabel *title = vantoPlainLabel(text(u"We continuously improve our programs by listening to you"_s,
                                         u"Sizi dinleyerek programlarımızı sürekli geliştiriyoruz"_s),
                                    vantoSystemFont(16, QFont::Bold), Qt::white, u"headerTitle"_s);
    // Lets the title break into more lines on a narrow sheet; the horizontal scroll bar is off, so
    // overlong text could not be reached.
    title->setWordWrap(true);
    textLayout->addWidget(title);
    const QString appName = m_state->appName();
    QLabel *subtitle =
        vantoPlainLabel(text(u"Spotted a bug in "_s + appName +
                                 u", have a feature wish, or a new app idea? Share your email and an optional screenshot."_s,
                             appName + u" içinde bir hata mı gördünüz, özellik öneriniz ya da yeni bir program fikriniz mi var? "
                                       u"E-postanız ve ekran görüntüsüyle bize yazın."_s),
                        vantoFont(VantoTextStyle::caption), VantoGlassTokens::textSecondary(), u"headerSubtitle"_s);
    subtitle->setWordWrap(true);
    textLayout->addWidget(subtitle);
    // The stretch of 1 gives the text all the width that the mark and the close button leave.
    layout->addWidget(texts, 1);

    // m_onClose is tested once, here; the handler calls it without asking again, since the button
    // exists only when the callback does.
    if (m_onClose) {
        auto *close = new VantoSymbolButton(u"xmark.circle.fill"_s, vantoSystemFont(18), VantoGlassTokens::textSecondary(),
                                            text(u"Close"_s, u"Kapat"_s));
        close->setObjectName(u"closeButton"_s);
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QAbstractButton::clicked, this, [this] { m_onClose(); });
        layout->addWidget(close, 0, Qt::AlignTop);
    }
    return header;
}

// Stacks the parts of the form in the order they are filled in, with the error row directly above
// the buttons. The constructor keeps the result as m_composer, so showReceipt() can hide the whole
// form at once.
QWidget *VantoFeedbackSheet::buildComposer()
{
    auto *composer = new QWidget;
    composer->setObjectName(u"composerForm"_s);
    // As tall as its parts ask, never taller: a sheet's spare height lies below the form.
    composer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QBoxLayout *layout = VantoBoxLayout::column(composer, 14);
    layout->addWidget(buildKindCard());
    layout->addWidget(buildFieldsCard());
    layout->addWidget(buildScreenshotsCard());
    layout->addWidget(buildErrorRow());
    layout->addWidget(buildActionRow());
    return composer;
}

// Makes one chip for each kind. m_kindChips must keep the order of VantoFeedbackKind::allCases(),
// because showKind() matches chips to kinds by index.
QWidget *VantoFeedbackSheet::buildKindCard()
{
    auto *content = new QWidget;
    QBoxLayout *layout = VantoBoxLayout::column(content, 10);
    layout->addWidget(vantoPlainLabel(text(u"What is this about?"_s, u"Konu türü"_s),
                                      vantoFont(VantoTextStyle::caption, QFont::DemiBold), VantoGlassTokens::textSecondary()));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<VantoFeedbackKind> kinds = VantoFeedbackKind::allCases();
    for (qsizetype index = 0; index < kinds.size(); ++index) {
        auto *chip = new KindChip(kinds.at(index), m_state->language(), m_palette.accentColor());
        const VantoFeedbackKind kind = kinds.at(index);
        // Connected to clicked rather than toggled: clicked comes from the user alone, so
        // showKind() can check chips without calling setKind() again. The kind is captured by
        // value because the loop variable is gone by then.
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { m_state->setKind(kind); });
        // Fills two columns row by row: index 3 goes to row 3 / 2 = 1, column 3 % 2 = 1.
        grid->addWidget(chip, int(index / 2), int(index % 2));
        m_kindChips.append(chip);
    }
    // Equal stretch shares the width evenly, whatever the length of the titles.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto *card = new VantoGlassCard(14, 14, content);
    card->setObjectName(u"kindCard"_s);
    return card;
}

// Builds the text inputs and stores them in members, which bind() later connects to the state. The
// two local helpers keep the captions and line edits alike.
QWidget *VantoFeedbackSheet::buildFieldsCard()
{
    // Puts a caption above `input` and returns the box that holds both; the box's layout becomes
    // the owner of the input's placement and parent.
    const auto field = [this](const QString &title, QWidget *input) {
        auto *box = new QWidget;
        QBoxLayout *layout = VantoBoxLayout::column(box, 4);
        layout->addWidget(
            vantoPlainLabel(title, vantoFont(VantoTextStyle::caption, QFont::DemiBold), VantoGlassTokens::textSecondary()));
        layout->addWidget(input);
        return box;
    };
    const auto lineEdit = [](const QString &placeholder, const QString &objectName) {
        auto *edit = new QLineEdit;
        edit->setObjectName(objectName);
        edit->setPlaceholderText(placeholder);
        vantoGlassInputField(edit, 7, 8, 5);
        return edit;
    };
    m_emailField = lineEdit(text(u"you@example.com"_s, u"adiniz@ornek.com"_s), u"emailField"_s);
    m_nameField = lineEdit(text(u"Optional"_s, u"Opsiyonel"_s), u"nameField"_s);
    m_subjectField = lineEdit(text(u"Summarize in one line…"_s, u"Konuyu tek cümlede özetleyin…"_s), u"subjectField"_s);

    // The details editor: its own background hidden, on a rounded glass surface.
    m_detailsEditor = new QPlainTextEdit;
    m_detailsEditor->setObjectName(u"detailsEditor"_s);
    m_detailsEditor->setFrameShape(QFrame::NoFrame);
    m_detailsEditor->setFont(vantoSystemFont(13));
    m_detailsEditor->viewport()->setAutoFillBackground(false);
    m_detailsEditor->setAutoFillBackground(false);
    // A transparent base lets the glass surface behind the editor show through; the text colour is
    // set along with it, so it does not depend on the desktop's palette.
    QPalette editorPalette = m_detailsEditor->palette();
    editorPalette.setColor(QPalette::Base, Qt::transparent);
    editorPalette.setColor(QPalette::Text, VantoGlassTokens::textPrimary());
    m_detailsEditor->setPalette(editorPalette);
    // At least 105 high; the sheet's spare room stays below the form.
    m_detailsEditor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    auto *editorFrame = new VantoGlassSurface(8, VantoGlassTokens::surface1(), VantoGlassTokens::borderSubtle());
    // The editor's own height hint is ignored, so this minimum sets the height: 105 less the
    // margins of 6 above and 6 below leaves 93 for the text.
    editorFrame->setMinimumHeight(105);
    editorFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    VantoBoxLayout::column(editorFrame, 0, {6, 6, 6, 6})->addWidget(m_detailsEditor);

    auto *content = new QWidget;
    QBoxLayout *layout = VantoBoxLayout::column(content, 12);
    auto *pair = new QWidget;
    QBoxLayout *pairLayout = VantoBoxLayout::row(pair, 10);
    // The same stretch on both boxes makes the e-mail and the name equally wide.
    pairLayout->addWidget(field(text(u"Your Email *"_s, u"E-posta Adresiniz *"_s), m_emailField), 1);
    pairLayout->addWidget(field(text(u"Name (optional)"_s, u"Adınız (opsiyonel)"_s), m_nameField), 1);
    layout->addWidget(pair);
    layout->addWidget(field(text(u"Short Title *"_s, u"Kısa Başlık *"_s), m_subjectField));
    // The frame goes in rather than the editor itself, which already sits inside it.
    layout->addWidget(field(text(u"Details *"_s, u"Detaylar / Fikriniz *"_s), editorFrame));
    auto *card = new VantoGlassCard(14, 14, content);
    card->setObjectName(u"fieldsCard"_s);
    return card;
}

// Builds the header with its two buttons, the hint line and the strip of tiles. The hint and the
// strip start empty; showHint() and showScreenshots() fill them and decide whether they are
// visible.
QWidget *VantoFeedbackSheet::buildScreenshotsCard()
{
    auto *content = new QWidget;
    QBoxLayout *layout = VantoBoxLayout::column(content, 10);

    auto *header = new QWidget;
    QBoxLayout *headerLayout = VantoBoxLayout::row(header, 6);
    const QFont headerFont = vantoFont(VantoTextStyle::caption, QFont::DemiBold);
    headerLayout->addWidget(symbol(u"photo.on.rectangle.angled"_s, headerFont, Qt::white));
    headerLayout->addWidget(vantoPlainLabel(
        text(u"Screenshots (optional, up to 5)"_s, u"Ekran Görüntüleri (opsiyonel, en fazla 5)"_s), headerFont, Qt::white));
    headerLayout->addStretch();
    auto *paste = glassButton(text(u"Paste Clipboard"_s, u"Panodan Yapıştır"_s), u"doc.on.clipboard"_s, u"pasteButton"_s);
    auto *choose = glassButton(text(u"Choose Image…"_s, u"Görsel Seç…"_s), u"plus.circle"_s, u"chooseButton"_s);
    // Both buttons only ask the state to act. What changes comes back through the signals
    // connected in bind(), so nothing is added to the strip here.
    connect(paste, &QAbstractButton::clicked, m_state, &VantoFeedbackSheetState::pasteFromClipboard);
    connect(choose, &QAbstractButton::clicked, m_state, &VantoFeedbackSheetState::pickScreenshotsFromDisk);
    headerLayout->addWidget(paste);
    headerLayout->addWidget(choose);
    layout->addWidget(header);

    // Wraps, because the hint's text comes from the state and its length is not known here.
    m_hint = vantoPlainLabel({}, vantoFont(VantoTextStyle::caption2), VantoGlassTokens::textSecondary(), u"statusHint"_s);
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);

    auto *tiles = new QWidget;
    tiles->setObjectName(u"thumbnailTiles"_s);
    // The layout is kept, not the widget: showScreenshots() empties it and fills it again.
    m_tiles = VantoBoxLayout::row(tiles, 10);
    // A scroll area keeps the tiles from forcing the sheet wider: five tiles with their gaps take
    // 5 × 124 + 4 × 10 = 660, more than the sheet's minimum width of 560.
    auto *strip = new QScrollArea;
    strip->setObjectName(u"thumbnailStrip"_s);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no vertical bar the strip has to be as tall as its tiles; showScreenshots() sets that
    // height.
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setWidget(tiles);
    // After setWidget(), as in the constructor, so the card's surface shows behind the tiles.
    strip->viewport()->setAutoFillBackground(false);
    tiles->setAutoFillBackground(false);
    m_strip = strip;
    layout->addWidget(strip);

    auto *card = new VantoGlassCard(14, 14, content);
    card->setObjectName(u"screenshotsCard"_s);
    return card;
}

// Builds the row once with an empty text. showError() hides the row as a whole, so the symbol and
// the tinted surface go together with the message.
QWidget *VantoFeedbackSheet::buildErrorRow()
{
    m_errorRow = new VantoGlassSurface(10, withOpacity(VantoGlassTokens::danger(), 0.22));
    m_errorRow->setObjectName(u"errorRow"_s);
    QBoxLayout *layout = VantoBoxLayout::row(m_errorRow, 8, {10, 10, 10, 10});
    layout->addWidget(symbol(u"exclamationmark.triangle.fill"_s, vantoFont(VantoTextStyle::body), VantoGlassTokens::warning()));
    m_errorText = vantoPlainLabel({}, vantoFont(VantoTextStyle::caption), Qt::white, u"errorText"_s);
    m_errorText->setWordWrap(true);
    // The stretch gives the message the rest of the row, which its word wrap needs to fill lines
    // properly.
    layout->addWidget(m_errorText, 1);
    return m_errorRow;
}

// Puts the browser button on one side and the version and send button on the other, with a stretch
// between them.
QWidget *VantoFeedbackSheet::buildActionRow()
{
    auto *actions = new QWidget;
    actions->setObjectName(u"actionRow"_s);
    QBoxLayout *layout = VantoBoxLayout::row(actions, 10);
    auto *browser = glassButton(text(u"Open in Browser"_s, u"Tarayıcıda Aç"_s), u"safari"_s, u"browserButton"_s);
    connect(browser, &QAbstractButton::clicked, m_state, &VantoFeedbackSheetState::openInBrowser);
    layout->addWidget(browser);
    layout->addStretch();
    layout->addWidget(vantoPlainLabel(m_state->appName() + u" v"_s + m_state->version().shortVersion,
                                      vantoMonospaced(vantoFont(VantoTextStyle::caption2)), VantoGlassTokens::textMuted(),
                                      u"versionText"_s));
    // Kept in a member because showSubmitting() changes its title, its busy mark and whether it
    // can be pressed. The title set here is replaced as soon as bind() runs that method.
    m_sendButton =
        new VantoProminentButton(text(u"Send Feedback"_s, u"Geri Bildirimi Gönder"_s), m_palette.accentColor(), 14, 7);
    m_sendButton->setObjectName(u"sendButton"_s);
    m_sendButton->setFont(vantoFont(VantoTextStyle::callout, QFont::DemiBold));
    m_sendButton->setCursor(Qt::PointingHandCursor);
    // The slot takes no text: the state already holds every field, since bind() passes on each
    // edit as it is made.
    connect(m_sendButton, &QAbstractButton::clicked, m_state, &VantoFeedbackSheetState::submitFeedback);
    layout->addWidget(m_sendButton);
    return actions;
}

// Builds the receipt with empty labels for the message, reference and count; showReceipt() fills
// them before the card becomes visible. The constructor keeps the card as m_receiptCard.
QWidget *VantoFeedbackSheet::buildReceiptCard()
{
    auto *content = new QWidget;
    QBoxLayout *layout = VantoBoxLayout::column(content, 12);

    auto *thanks = new QWidget;
    QBoxLayout *thanksLayout = VantoBoxLayout::row(thanks, 8);
    thanksLayout->addWidget(symbol(u"checkmark.seal.fill"_s, vantoSystemFont(22), VantoGlassTokens::success()));
    thanksLayout->addWidget(vantoPlainLabel(text(u"Thank you for sharing!"_s, u"Zaman ayırıp yazdığınız için teşekkürler!"_s),
                                            vantoFont(VantoTextStyle::headline), Qt::white, u"receiptThanks"_s));
    thanksLayout->addStretch();
    layout->addWidget(thanks);

    m_receiptMessage =
        vantoPlainLabel({}, vantoFont(VantoTextStyle::callout), VantoGlassTokens::textSecondary(), u"receiptMessage"_s);
    m_receiptMessage->setWordWrap(true);
    layout->addWidget(m_receiptMessage);

    auto *reference = new QWidget;
    QBoxLayout *referenceLayout = VantoBoxLayout::row(reference, 10);
    auto *referencePill = new VantoGlassSurface(8, VantoGlassTokens::surface2());
    m_receiptReference =
        vantoPlainLabel({}, vantoMonospaced(vantoFont(VantoTextStyle::caption, QFont::Bold)), Qt::white, u"receiptReference"_s);
    VantoBoxLayout::column(referencePill, 0, {10, 5, 10, 5})->addWidget(m_receiptReference);
    referenceLayout->addWidget(referencePill);
    m_receiptCount =
        vantoPlainLabel({}, vantoFont(VantoTextStyle::caption), VantoGlassTokens::textSecondary(), u"receiptCount"_s);
    referenceLayout->addWidget(m_receiptCount);
    referenceLayout->addStretch();
    layout->addWidget(reference);

    auto *buttons = new QWidget;
    QBoxLayout *buttonsLayout = VantoBoxLayout::row(buttons, 6, {0, 4, 0, 0});
    auto *another = glassButton(text(u"Send Another Note"_s, u"Yeni Bildirim Gönder"_s), {}, u"sendAnotherButton"_s);
    // The sheet changes nothing itself here: the form returns once the state reports that it has
    // no receipt, through showReceipt().
    connect(another, &QAbstractButton::clicked, m_state, &VantoFeedbackSheetState::sendAnotherNote);
    buttonsLayout->addWidget(another);
    buttonsLayout->addStretch();
    // Without a close callback, sending another note is the only action the receipt offers.
    if (m_onClose) {
        auto *done = new VantoProminentButton(text(u"Done"_s, u"Tamam"_s), m_palette.accentColor());
        done->setObjectName(u"doneButton"_s);
        done->setFont(vantoFont(VantoTextStyle::body));
        done->setCursor(Qt::PointingHandCursor);
        connect(done, &QAbstractButton::clicked, this, [this] { m_onClose(); });
        buttonsLayout->addWidget(done);
    }
    layout->addWidget(buttons);

    auto *card = new VantoGlassCard(20, 14, content);
    card->setObjectName(u"receiptCard"_s);
    return card;
}

// Connects the widgets with the state in both directions and then brings the display up to date.
// It runs once, at the end of the constructor; a second run would double the connections.
void VantoFeedbackSheet::bind()
{
    // Typing goes to the state as it is; the state's values come back only when they differ,
    // so the cursor stays where the user left it.
    const auto bindLine = [this](QLineEdit *edit, void (VantoFeedbackSheetState::*set)(const QString &),
                                 void (VantoFeedbackSheetState::*changed)(const QString &)) {
        connect(edit, &QLineEdit::textChanged, m_state, set);
        // setText() emits textChanged and so calls the setter once more, with the value the state
        // has just announced. The comparison keeps that echo from touching the field again.
        connect(m_state, changed, edit, [edit](const QString &value) {
            if (edit->text() != value)
                edit->setText(value);
        });
    };
    bindLine(m_emailField, &VantoFeedbackSheetState::setEmail, &VantoFeedbackSheetState::emailChanged);
    bindLine(m_nameField, &VantoFeedbackSheetState::setSenderName, &VantoFeedbackSheetState::senderNameChanged);
    bindLine(m_subjectField, &VantoFeedbackSheetState::setSubject, &VantoFeedbackSheetState::subjectChanged);
    // Unlike QLineEdit, this signal carries no text, so the handler fetches it from the editor.
    connect(m_detailsEditor, &QPlainTextEdit::textChanged, m_state,
            [this] { m_state->setMessage(m_detailsEditor->toPlainText()); });
    connect(m_state, &VantoFeedbackSheetState::messageChanged, m_detailsEditor, [this](const QString &value) {
        // setPlainText() also resets the cursor and the undo history, so it must not run for text
        // that came from this editor.
        if (m_detailsEditor->toPlainText() != value)
            m_detailsEditor->setPlainText(value);
    });

    // The show methods take no value from these signals: each reads what it needs from the state,
    // so they can also be called directly, as below.
    connect(m_state, &VantoFeedbackSheetState::kindChanged, this, &VantoFeedbackSheet::showKind);
    connect(m_state, &VantoFeedbackSheetState::screenshotsChanged, this, &VantoFeedbackSheet::showScreenshots);
    connect(m_state, &VantoFeedbackSheetState::errorMessageChanged, this, &VantoFeedbackSheet::showError);
    connect(m_state, &VantoFeedbackSheetState::statusHintChanged, this, &VantoFeedbackSheet::showHint);
    connect(m_state, &VantoFeedbackSheetState::isSubmittingChanged, this, &VantoFeedbackSheet::showSubmitting);
    connect(m_state, &VantoFeedbackSheetState::receiptChanged, this, &VantoFeedbackSheet::showReceipt);
    // The signals report only later changes, so each method runs once for the starting state.
    // Without this the empty error row and the receipt card would be visible together with the
    // form.
    showKind();
    showScreenshots();
    showError();
    showHint();
    showSubmitting();
    showReceipt();
}

// Checks the chip of the state's kind and unchecks the others. A click only ever checks a chip, so
// the one chosen before stays lit until kindChanged brings control here.
void VantoFeedbackSheet::showKind()
{
    const QList<VantoFeedbackKind> kinds = VantoFeedbackKind::allCases();
    for (qsizetype index = 0; index < m_kindChips.size(); ++index)
        m_kindChips.at(index)->setChecked(kinds.at(index) == m_state->kind());
}

// Rebuilds the whole strip from the state's list rather than tracking single changes, so the order
// and number of tiles follow the list.
void VantoFeedbackSheet::showScreenshots()
{
    // takeAt() hands over the item and gives null once the layout is empty. The stretch at the end
    // has no widget, and deleting its null pointer does nothing.
    while (QLayoutItem *item = m_tiles->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<VantoFeedbackScreenshot> screenshots = m_state->screenshots();
    const QString removeTitle = text(u"Remove"_s, u"Kaldır"_s);
    for (const VantoFeedbackScreenshot &screenshot : screenshots) {
        // The tile remembers the id, not its position, so it removes the right image even when the
        // list has changed before the queued click arrives.
        const QUuid id = screenshot.id;
        m_tiles->addWidget(screenshotTile(screenshot, m_state->language(), removeTitle, [this, id] { m_state->removeScreenshot(id); }),
                           0, Qt::AlignVCenter);
    }
    // Keeps a few tiles together at the start of the strip instead of spreading them over its
    // width.
    m_tiles->addStretch();
    // Measured after the tiles are added, so the tallest one sets the height.
    m_strip->setFixedHeight(m_tiles->sizeHint().height());
    m_strip->setVisible(!screenshots.isEmpty());
}

void VantoFeedbackSheet::showError()
{
    // An absent message clears the text and hides the row, so no old error is left behind.
    m_errorText->setText(m_state->errorMessage().value_or(QString()));
    m_errorRow->setVisible(m_state->errorMessage().has_value());
}

void VantoFeedbackSheet::showHint()
{
    m_hint->setText(m_state->statusHint().value_or(QString()));
    // A hidden label takes no room in the layout, so the card closes up when there is no hint.
    m_hint->setVisible(m_state->statusHint().has_value());
}

void VantoFeedbackSheet::showSubmitting()
{
    const bool submitting = m_state->isSubmitting();
    m_sendButton->setTitle(submitting ? text(u"Sending…"_s, u"Gönderiliyor…"_s) : text(u"Send Feedback"_s, u"Geri Bildirimi Gönder"_s));
    m_sendButton->setBusy(submitting);
    // A disabled button cannot be clicked, which keeps a second note from being sent from here
    // while the first is on its way.
    m_sendButton->setEnabled(!submitting);
}

// Switches between form and receipt. The labels are written only when there is a receipt;
// otherwise they keep their old text, which is hidden along with the card.
void VantoFeedbackSheet::showReceipt()
{
    const std::optional<VantoFeedbackReceipt> receipt = m_state->receipt();
    if (receipt) {
        m_receiptMessage->setText(receipt->message);
        // The service supplies its thank-you text only when the reply has no message; one that is
        // present but empty arrives here as it is, and its label is hidden.
        m_receiptMessage->setVisible(!receipt->message.isEmpty());
        m_receiptReference->setText(text(u"Reference"_s, u"Takip Kodu"_s) + u": "_s + receipt->referenceCode);
        m_receiptCount->setText(u"📷 "_s + QString::number(receipt->attachmentsCount));
        // A count of 0 is not shown: only the reference remains in that row.
        m_receiptCount->setVisible(receipt->attachmentsCount >= 1);
    }
    // The two conditions are opposites, so exactly one of the form and the receipt is shown.
    m_composer->setVisible(!receipt);
    m_receiptCard->setVisible(receipt.has_value());
}
