/*
 * Builds a scrolling column of three glass cards (version, release history, logs) and keeps their
 * changing parts in step with one state object. Clicks call operations on that state, and its
 * change signals lead back to the show methods, which read the current values and redraw the
 * release list, the log entries or the level filter. The cards have to be built before those
 * methods first run, because building them creates the widgets the methods update. The close
 * callback, fixed at construction, decides whether a header, a ground and an Escape shortcut
 * exist.
 */
#include "VantoKit/Chrome/VantoVersionAndLogsView.h"

#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoFeedbackButton.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoLogEntryModel.h"
#include "VantoKit/Chrome/VantoLogListView.h"
#include "VantoKit/Chrome/VantoSymbolButton.h"
#include "VantoKit/Chrome/VantoToastBanner.h"
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/Foundation/Localization/VantoFolderText.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"
#include "VantoKit/FoundationUI/Version/VantoVersionBadge.h"

#include <algorithm>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// How long a banner about a folder that did not open stays.
constexpr int toastMilliseconds = 4000;

QLabel *makeWrappingLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName = {})
{
    QLabel *label = vantoPlainLabel(text, font, color, objectName);
    label->setWordWrap(true);
    return label;
}

// A card's title: its symbol, then the text in the headline style, which may wrap when the
// card is narrow.
QWidget *makeCardTitle(const QString &symbol, const QString &text, const QColor &color, const QString &objectName)
{
    auto *title = new QWidget;
    auto *row = VantoBoxLayout::row(title, 6);
    const QFont font = vantoFont(VantoTextStyle::headline);
    // The symbol takes its size from the same font as the text, so the two stay in proportion if
    // the style changes.
    row->addWidget(new VantoSymbolView(symbol, VantoSymbolImage::sizeFor(font), color), 0, Qt::AlignVCenter);
    QLabel *label = vantoPlainLabel(text, font, color, objectName);
    label->setWordWrap(true);
    // The label gets all the width the symbol leaves, so it wraps no earlier than it must.
    // LogsCardHeader looks this label up to measure the title on one line.
    row->addWidget(label, 1);
    return title;
}

// Returns the new widget and, through `layout`, the layout the caller is to fill. `layout` is
// written without a test, so it must not be null.
QWidget *makeColumn(int spacing, QVBoxLayout **layout)
{
    auto *column = new QWidget;
    *layout = VantoBoxLayout::column(column, spacing);
    return column;
}

// Row 1 of the logs card: the title beside its controls where both fit on one line, else the
// title on a line of its own above them, so it never wraps into a narrow column.
class LogsCardHeader : public QWidget {
public:
    // Adding both widgets to the layout makes them children of the header, so the plain pointers
    // kept here stay valid for as long as nobody deletes them separately.
    LogsCardHeader(QWidget *title, QWidget *controls)
        : m_title(title)
        , m_controls(controls)
    {
        // resizeEvent switches the direction of this one layout, so the one-line and two-line
        // forms share the same items and the same spacing.
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(8);
        m_layout->addWidget(title, 1);
        m_layout->addWidget(controls, 0, Qt::AlignTrailing);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The header may become as narrow as the controls alone, since the title can move above them.
    // The layout's own minimum, counted with both side by side, would hold the header too wide for
    // that move to happen.
    QSize minimumSizeHint() const override
    {
        return {m_controls->sizeHint().width(), m_layout->totalMinimumSize().height()};
    }
    // Makes the parent layout ask heightForWidth, so the card grows when the title gets a line of
    // its own.
    bool hasHeightForWidth() const override { return true; }
    // Uses the same test as resizeEvent, so the height promised for a width belongs to the
    // direction chosen at that width.
    int heightForWidth(int width) const override
    {
        const int controls = m_controls->sizeHint().height();
        if (fitsOneLine(width))
            return qMax(controls, m_title->sizeHint().height());
        // A widget whose height does not depend on its width answers -1, and its size hint is used
        // instead. A title 20 high over controls 28 high gives 20 + 8 + 28 = 56; on one line the
        // same pair needs 28.
        const int title = m_title->heightForWidth(width);
        return (title < 0 ? m_title->sizeHint().height() : title) + m_layout->spacing() + controls;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        const QBoxLayout::Direction direction = fitsOneLine(width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // updateGeometry makes the parent ask for the height again, which is needed when a line is
        // gained or lost. It runs only on a real change of direction, because asking on each
        // resize could set off further layout passes.
        if (m_layout->direction() != direction) {
            m_layout->setDirection(direction);
            updateGeometry();
        }
        QWidget::resizeEvent(event);
    }

private:
    // The title on one line, without wrapping, and the controls at their natural width.
    bool fitsOneLine(int width) const
    {
        const auto *label = m_title->findChild<QLabel *>();
        // A wrapping label's size hint may already assume several lines, so it is taken out of the
        // title's width and replaced by the width of the text on a single line. A title hint of
        // 150 with a label hint of 120 and a text 180 wide gives 150 - 120 + 181 = 211; with
        // spacing 8 and controls of 400, one line needs 619.
        const int titleWidth = m_title->sizeHint().width() - (label ? label->sizeHint().width() : 0) +
                               (label ? label->fontMetrics().horizontalAdvance(label->text()) + 1 : 0);
        return titleWidth + m_layout->spacing() + m_controls->sizeHint().width() <= width;
    }

    QWidget *m_title;
    QWidget *m_controls;
    QBoxLayout *m_layout;
};

// A list is built apart and put in place whole: each row added to a list on screen would start
// another layout pass over the rows before it.
void replaceList(QWidget *&current, QWidget *replacement)
{
    // The object name moves to the new list, so a lookup by name finds the list on screen after
    // each replacement too.
    replacement->setObjectName(current->objectName());
    current->parentWidget()->layout()->replaceWidget(current, replacement);
    // The old list has left the layout by now, and deleting it deletes its rows as well. `current`
    // refers to the caller's own pointer, so the assignment below keeps that from dangling.
    delete current;
    current = replacement;
}

// One segment of the level filter: a checkable glass button, narrower padded so four fit the
// filter's fixed width.
class LevelSegment : public VantoGlassButtonStyle {
public:
    explicit LevelSegment(const QString &title)
        : VantoGlassButtonStyle(title)
    {
        setMetrics({4, 6, 8, 5});
        setCheckable(true);
        setFont(vantoFont(VantoTextStyle::caption, QFont::Medium));
        // With the width hint ignored, the row divides its width evenly among the segments,
        // however long their translated titles are.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
};

} // namespace

// The order of steps matters: the state comes first because makeVersionCard asks it for the
// logger, then the cards are built, and the signals are connected once the widgets they update
// exist.
VantoVersionAndLogsView::VantoVersionAndLogsView(const QString &appName, const VantoAppVersion &version,
                                                 VantoAppLogger &logger, VantoProductPalette palette,
                                                 VantoLanguage language, QList<VantoReleaseLogRecord> fallbackReleases,
                                                 std::function<void()> onClose, const Platform::Bundle &releaseBundle,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_appName(appName)
    , m_version(version)
    , m_palette(palette)
    , m_language(language)
    , m_onClose(std::move(onClose))
    , m_state(new VantoVersionLogsViewState(appName, logger, std::move(fallbackReleases), releaseBundle, this))
{
    setObjectName(u"vantoVersionAndLogsView"_s);
    m_state->setObjectName(u"vantoVersionLogsViewState"_s);

    auto *column = new QWidget;
    column->setObjectName(u"versionAndLogsColumn"_s);
    auto *columnLayout = VantoBoxLayout::column(column, 16, {18, 18, 18, 18});
    // The argument has been moved into the member, so the member is what gets tested from here on.
    if (m_onClose)
        columnLayout->addWidget(makeHeader());
    columnLayout->addWidget(makeVersionCard());
    columnLayout->addWidget(makeReleaseCard());
    columnLayout->addWidget(makeLogsCard());
    // Takes up spare height, so the cards stay together at the top of a tall window.
    columnLayout->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"versionAndLogsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so long texts wrap. With the horizontal bar off,
    // content wider than the viewport could not be scrolled into sight.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    // Transparent all through: the ground or the host shows behind the cards.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns background filling on for its widget, so this has to come after
    // that call.
    column->setAutoFillBackground(false);

    // The ground and the scroll view share one cell: the ground lies behind.
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    if (m_onClose) {
        auto *ground = new VantoGroundBackground(palette);
        ground->setObjectName(u"versionAndLogsGround"_s);
        stack->addWidget(ground, 0, 0);
        // A shortcut covers its whole window by default, so Escape works whichever child has the
        // focus.
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, [this] { m_onClose(); });
    }
    // Added after the ground because later siblings lie above earlier ones; the other way round
    // the ground would cover the cards.
    stack->addWidget(scroll, 0, 0);

    // The release, entry and level handlers take no data from the signal but read the state
    // afresh, so each can also be called directly, as happens below.
    connect(m_state, &VantoVersionLogsViewState::releasesChanged, this, &VantoVersionAndLogsView::showReleases);
    connect(m_state, &VantoVersionLogsViewState::entriesChanged, this, &VantoVersionAndLogsView::showEntries);
    connect(m_state, &VantoVersionLogsViewState::selectedMinLevelChanged, this, &VantoVersionAndLogsView::showLevel);
    connect(m_state, &VantoVersionLogsViewState::folderNotOpened, this, &VantoVersionAndLogsView::showFolderNotOpened);
    // The state alone decides how long the button reads as copied; here the title just follows the
    // flag in both directions.
    connect(m_state, &VantoVersionLogsViewState::copiedToastChanged, this, [this](bool copied) {
        m_copyButton->setTitle(copied ? text(u"Copied"_s, u"Kopyalandı"_s) : text(u"Copy"_s, u"Kopyala"_s));
    });
    // Draws what the state holds at this point, since a signal sent before the connections were
    // made would not arrive again.
    showReleases();
    showEntries();
    showLevel();
}

QString VantoVersionAndLogsView::text(const QString &english, const QString &turkish) const
{
    return vantoText(english, turkish, m_language);
}

// Building the panel does not call startShowing; only being shown does. Hiding the panel and
// showing it again from the program counts as a new showing.
void VantoVersionAndLogsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the system (un-minimised) is no new showing.
    if (!event->spontaneous())
        m_state->startShowing();
}

QWidget *VantoVersionAndLogsView::makeHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"versionAndLogsHeader"_s);
    QHBoxLayout *row = VantoBoxLayout::row(nullptr, 10);
    header->setLayout(row);
    const std::optional<VantoAppIdentity> identity = VantoAppIdentity::resolve(m_appName);
    // A name that resolves to no identity gets the currentApp style instead, so the header has a
    // mark in either case.
    auto *mark =
        new VantoBrandMark(24, identity ? VantoBrandMarkStyle::app(*identity) : VantoBrandMarkStyle::currentApp());
    mark->setObjectName(u"versionAndLogsMark"_s);
    row->addWidget(mark);
    row->addWidget(vantoPlainLabel(m_appName + u" · "_s + text(u"Version & Logs"_s, u"Sürüm & Loglar"_s),
                                   vantoSystemFont(16, QFont::Bold), Qt::white, u"versionAndLogsTitle"_s));
    row->addStretch();
    auto *close = new VantoSymbolButton(u"xmark.circle.fill"_s, vantoSystemFont(18), VantoGlassTokens::textSecondary(),
                                        text(u"Close"_s, u"Kapat"_s));
    close->setObjectName(u"versionAndLogsClose"_s);
    // Needs no test for an empty callback, because the constructor makes the header only when one
    // was given.
    connect(close, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    row->addWidget(close);
    return header;
}

QWidget *VantoVersionAndLogsView::makeVersionCard()
{
    QVBoxLayout *layout = nullptr;
    QWidget *content = makeColumn(10, &layout);

    QHBoxLayout *titleRow = VantoBoxLayout::row(nullptr, 10);
    // The title takes the spare width of the row, which pushes the badge to the trailing edge and
    // lets the title wrap before the badge is squeezed.
    titleRow->addWidget(makeCardTitle(u"tag.fill"_s, text(u"Version & Release Info"_s, u"Sürüm Bilgileri"_s),
                                      m_palette.accentColor(), u"versionCardTitle"_s),
                        1);
    titleRow->addWidget(new VantoVersionBadge(m_version, true));
    layout->addLayout(titleRow);

    layout->addWidget(makeWrappingLabel(text(u"Application version details, full release changelog from initial release to "
                                             u"latest, and runtime logs."_s,
                                             u"Uygulama sürüm bilgileri, ilk sürümden son sürüme kadar tüm değişiklik "
                                             u"geçmişi ve çalışma logları."_s),
                                        vantoFont(VantoTextStyle::caption), VantoGlassTokens::textSecondary(),
                                        u"versionCardDescription"_s));

    QHBoxLayout *chips = VantoBoxLayout::row(nullptr, 12);
    // A short version of 1.4 reads "Version: v1.4" and build 27 reads "Build: #27"; makeInfoChip
    // adds the colon.
    chips->addWidget(makeInfoChip(u"versionChip"_s, text(u"Version"_s, u"Sürüm"_s), u"v"_s + m_version.shortVersion));
    chips->addWidget(makeInfoChip(u"buildChip"_s, u"Build"_s, u"#"_s + m_version.buildNumber));
    // Keeps the two chips at the leading edge and moves the feedback button and the file name to
    // the other end.
    chips->addStretch();
    chips->addWidget(new VantoFeedbackButton(m_appName, m_version, VantoFeedbackKind::feature, m_language,
                                             VantoFeedbackButtonStyle::labeledPill));
    // Shows the last part of the path only, as it is when the card is built: /logs/app.log reads
    // app.log.
    chips->addWidget(vantoPlainLabel(QFileInfo(m_state->logger().currentLogFile()).fileName(),
                                     vantoMonospaced(vantoFont(VantoTextStyle::caption2)), VantoGlassTokens::textMuted(),
                                     u"logFileName"_s));
    layout->addLayout(chips);
    auto *card = new VantoGlassCard(16, 14, content);
    card->setObjectName(u"versionCard"_s);
    return card;
}

QWidget *VantoVersionAndLogsView::makeInfoChip(const QString &objectName, const QString &title, const QString &value)
{
    auto *chip = new VantoGlassSurface(6, VantoGlassTokens::surface2());
    chip->setObjectName(objectName);
    QHBoxLayout *row = VantoBoxLayout::row(nullptr, 4);
    row->setContentsMargins(8, 4, 8, 4);
    chip->setLayout(row);
    const QFont caption2 = vantoFont(VantoTextStyle::caption2);
    QFont valueFont = vantoMonospaced(caption2);
    valueFont.setWeight(QFont::Bold);
    row->addWidget(vantoPlainLabel(title + u':', caption2, VantoGlassTokens::textMuted()));
    row->addWidget(vantoPlainLabel(value, valueFont, VantoGlassTokens::textPrimary()));
    // Holds the chip to the size of its text, so spare width in the row goes to the stretch beside
    // it.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget *VantoVersionAndLogsView::makeReleaseCard()
{
    QVBoxLayout *layout = nullptr;
    QWidget *content = makeColumn(12, &layout);
    layout->addWidget(makeCardTitle(u"clock.arrow.circlepath"_s,
                                    text(u"Release History (CHANGELOG)"_s, u"Sürüm Geçmişi (Değişiklik Logu)"_s),
                                    VantoGlassTokens::textPrimary(), u"releaseCardTitle"_s));
    // An empty widget that holds the place until showReleases puts the first list there. It must
    // be in the layout and carry its name before that, because replaceList takes over both from
    // it.
    m_releaseList = new QWidget;
    m_releaseList->setObjectName(u"releaseList"_s);
    layout->addWidget(m_releaseList);
    auto *card = new VantoGlassCard(16, 14, content);
    card->setObjectName(u"releaseCard"_s);
    return card;
}

QWidget *VantoVersionAndLogsView::makeReleaseRow(const VantoReleaseLogRecord &record)
{
    auto *row = new VantoGlassSurface(10, VantoGlassTokens::surface1());
    row->setObjectName(u"releaseRow"_s);
    auto *column = VantoBoxLayout::column(row, 5, {10, 10, 10, 10});

    const QFont caption2Mono = vantoMonospaced(vantoFont(VantoTextStyle::caption2));
    QFont versionFont = vantoMonospaced(vantoFont(VantoTextStyle::subheadline));
    versionFont.setWeight(QFont::Bold);
    QHBoxLayout *line = VantoBoxLayout::row(nullptr, 8);
    line->addWidget(vantoPlainLabel(u"v"_s + record.toVersion, versionFont, m_palette.accentColor(), u"releaseVersion"_s));
    // Build 27 with bump kind minor and section app reads "Build 27 · minor/app". This middle part
    // has the stretch and may wrap, so the version and the date keep their natural width.
    line->addWidget(makeWrappingLabel(u"Build "_s + QString::number(record.toBuild) + u" · "_s + record.bumpKind + u'/' +
                                          record.section,
                                      caption2Mono, VantoGlassTokens::textSecondary(), u"releaseBuild"_s),
                    1);
    line->addWidget(vantoPlainLabel(record.shortDate(), caption2Mono, VantoGlassTokens::textMuted(), u"releaseDate"_s));
    column->addLayout(line);

    // A record without a summary gets no label at all, which avoids an empty line and its spacing.
    if (const QString summary = record.localizedSummary(m_language); !summary.isEmpty())
        column->addWidget(makeWrappingLabel(summary, vantoFont(VantoTextStyle::caption, QFont::Medium),
                                            VantoGlassTokens::textPrimary(), u"releaseSummary"_s));
    for (const QString &detail : record.localizedDetails(m_language))
        column->addWidget(makeWrappingLabel(u"• "_s + detail, vantoFont(VantoTextStyle::caption2),
                                            VantoGlassTokens::textSecondary(), u"releaseDetail"_s));
    return row;
}

// Builds the whole list anew from the state each time and swaps it in at the end; no row of the
// previous list is reused.
void VantoVersionAndLogsView::showReleases()
{
    QVBoxLayout *rows = nullptr;
    QWidget *list = makeColumn(12, &rows);
    const QList<VantoReleaseLogRecord> &releases = m_state->releases();
    if (releases.isEmpty()) {
        rows->addWidget(makeWrappingLabel(text(u"No release log records found for this build."_s,
                                               u"Bu derleme için sürüm geçmişi kaydı bulunamadı."_s),
                                          vantoFont(VantoTextStyle::caption), VantoGlassTokens::textSecondary(),
                                          u"releaseEmpty"_s));
    }
    // Records carry English and Turkish; in another language a line says why they read in English.
    const bool english = std::any_of(releases.cbegin(), releases.cend(), [this](const VantoReleaseLogRecord &record) {
        // A record counts as English when its summary and its details both equal the English ones,
        // and one such record is enough for the note. A record that differs in either part does
        // not count.
        return record.localizedSummary(m_language) == record.localizedSummary(VantoLanguage::en) &&
               record.localizedDetails(m_language) == record.localizedDetails(VantoLanguage::en);
    });
    // With no records any_of gives false, so the note does not join the message about an empty
    // list. For an English reader the comparison holds for each record, so that language has to be
    // ruled out here.
    if (english && m_language != VantoLanguage::en && m_language != VantoLanguage::tr)
        rows->addWidget(makeWrappingLabel(text(u"The release notes below are written in English."_s,
                                               u"Aşağıdaki sürüm notları İngilizce yazılmıştır."_s),
                                          vantoFont(VantoTextStyle::caption), VantoGlassTokens::textSecondary(),
                                          u"releaseLanguageNote"_s));
    for (const VantoReleaseLogRecord &record : releases)
        rows->addWidget(makeReleaseRow(record));
    replaceList(m_releaseList, list);
}

QWidget *VantoVersionAndLogsView::makeLogsCard()
{
    QVBoxLayout *layout = nullptr;
    QWidget *content = makeColumn(12, &layout);

    QHBoxLayout *controls = VantoBoxLayout::row(nullptr, 8);
    // Kept aside rather than added to the controls, because LogsCardHeader places the title and
    // the controls separately.
    QWidget *title = makeCardTitle(u"doc.text.magnifyingglass"_s, text(u"Rotating Runtime Logs"_s, u"Uygulama Çalışma Logları"_s),
                                   VantoGlassTokens::textPrimary(), u"logsCardTitle"_s);

    auto *filter = new QWidget;
    filter->setObjectName(u"logLevelFilter"_s);
    // Three gaps of 2 leave 224 of the 230 pixels, which is 56 for each of the four segments if
    // the row has no margins.
    filter->setFixedWidth(230);
    QHBoxLayout *segments = VantoBoxLayout::row(nullptr, 2);
    filter->setLayout(segments);
    // A button group is exclusive by default: checking one segment unchecks the others, and
    // clicking the checked one leaves it checked.
    auto *group = new QButtonGroup(filter);
    // The order is part of the logic: showLevel uses the number of a level as an index into
    // m_levelSegments, so each entry must stand at the position its level's number gives.
    const struct {
        VantoLogLevel level;
        QString title;
        QString objectName;
    } levels[] = {
        {VantoLogLevel::debug, text(u"All"_s, u"Tümü"_s), u"logLevelAll"_s},
        {VantoLogLevel::info, u"INFO+"_s, u"logLevelInfo"_s},
        {VantoLogLevel::warn, u"WARN+"_s, u"logLevelWarn"_s},
        {VantoLogLevel::error, u"ERROR"_s, u"logLevelError"_s},
    };
    for (const auto &entry : levels) {
        auto *segment = new LevelSegment(entry.title);
        segment->setObjectName(entry.objectName);
        group->addButton(segment);
        segments->addWidget(segment);
        m_levelSegments.append(segment);
        // Copied so that the click handler holds the value itself; the table is local and gone by
        // the time anyone clicks.
        const VantoLogLevel level = entry.level;
        connect(segment, &QAbstractButton::clicked, m_state, [this, level] { m_state->setSelectedMinLevel(level); });
    }
    controls->addWidget(filter);

    const QFont caption = vantoFont(VantoTextStyle::caption);
    auto *refresh = new VantoGlassButtonStyle(QString());
    refresh->setObjectName(u"refreshLogs"_s);
    refresh->setSymbol(u"arrow.clockwise"_s);
    refresh->setToolTip(text(u"Refresh logs"_s, u"Logları yenile"_s));
    // The button has no title, so the tooltip's words also serve as its name for assistive tools.
    refresh->setAccessibleName(refresh->toolTip());
    connect(refresh, &QAbstractButton::clicked, m_state, &VantoVersionLogsViewState::reloadEntries);
    controls->addWidget(refresh);

    // A titled button in the caption's size that runs one operation of the state.
    const auto addAction = [&](const QString &title, const QString &objectName, const QString &symbol,
                               void (VantoVersionLogsViewState::*operation)()) {
        auto *button = new VantoGlassButtonStyle(title);
        button->setObjectName(objectName);
        button->setSymbol(symbol);
        button->setFont(caption);
        // The state is the receiver, so the connection ends with it. The operations take no
        // argument, and the checked flag that the click carries is dropped.
        connect(button, &QAbstractButton::clicked, m_state, operation);
        controls->addWidget(button);
        return button;
    };
    // Of the three action buttons only this one is kept in a member, because its title changes
    // after copying.
    m_copyButton = addAction(text(u"Copy"_s, u"Kopyala"_s), u"copyLogs"_s, u"doc.on.doc"_s, &VantoVersionLogsViewState::copyLog);
    addAction(text(u"Folder"_s, u"Klasör"_s), u"revealLogs"_s, u"folder"_s, &VantoVersionLogsViewState::revealLogFolder);
    addAction(text(u"Clear"_s, u"Temizle"_s), u"clearLogs"_s, u"trash"_s, &VantoVersionLogsViewState::clearLog);
    auto *controlsBox = new QWidget;
    // Setting the layout makes all the controls added above children of the box, which gives
    // LogsCardHeader a single widget to measure and move.
    controlsBox->setLayout(controls);
    auto *header = new LogsCardHeader(title, controlsBox);
    header->setObjectName(u"logsCardHeader"_s);
    layout->addWidget(header);
    // One toast at a time.
    m_folderToast = VantoBoxLayout::column(nullptr, 0);
    // Stays empty until showFolderNotOpened fills it; its position here puts the banner between
    // the controls and the entries.
    layout->addLayout(m_folderToast);

    m_logEmpty = makeWrappingLabel(text(u"No runtime log entries match the filter yet."_s,
                                        u"Filtreye uyan çalışma logu henüz yok."_s),
                                   vantoFont(VantoTextStyle::caption), VantoGlassTokens::textSecondary(), u"logEmpty"_s);
    m_logEmpty->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(m_logEmpty);
    // Unlike the release list, the log view is made once: showEntries replaces the contents of
    // this model and the view stays in place.
    m_logEntries = new VantoLogEntryModel(m_palette.accentColor(), this);
    m_logList = new VantoLogListView(m_logEntries);
    m_logList->setObjectName(u"logList"_s);
    layout->addWidget(m_logList);
    auto *card = new VantoGlassCard(16, 14, content);
    card->setObjectName(u"logsCard"_s);
    return card;
}

void VantoVersionAndLogsView::showFolderNotOpened(const QString &folder)
{
    // Deleting a layout item does not delete its widget, so both are deleted here. A banner that
    // has already removed itself took its item out of the layout, and the loop then finds nothing.
    while (QLayoutItem *item = m_folderToast->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *toast = new VantoToastBanner(vantoFolderNotOpenedText(folder, m_language), true);
    toast->setObjectName(u"folderNotOpenedToast"_s);
    m_folderToast->addWidget(toast);
    // With the toast as its context, the timer dies with the banner it belongs to. If a second
    // folder fails after 3 seconds, the first banner is deleted at once and the second still stays
    // its full 4 seconds.
    QTimer::singleShot(toastMilliseconds, toast, &QObject::deleteLater);
}

void VantoVersionAndLogsView::showEntries()
{
    const QList<VantoLogEntry> &entries = m_state->entries();
    m_logEntries->setEntries(entries);
    // The message and the list are switched by opposite conditions, so one of them is shown and
    // the other takes no room.
    m_logEmpty->setVisible(entries.isEmpty());
    m_logList->setVisible(!entries.isEmpty());
}

// setChecked does not send clicked, so marking a segment here does not call back into the state.
void VantoVersionAndLogsView::showLevel()
{
    const int index = int(m_state->selectedMinLevel());
    // The level numbered 2 checks the third segment, WARN+. A number past the last segment leaves
    // the selection as it was.
    if (index < m_levelSegments.size())
        m_levelSegments.at(index)->setChecked(true);
}
