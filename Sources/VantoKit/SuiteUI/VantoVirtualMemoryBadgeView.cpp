/*
 * Shows a virtual memory summary in two forms: a hand-painted capsule button and a card put
 * together from nested widgets. The pill settles its colour, symbol and title in the constructor,
 * and its size hints and painting then work from those stored values and one set of spacing
 * constants. The card builds header, gauges and stat pills in a single pass over the summary and
 * keeps no copy of it, so newer figures need a new widget. Clicks leave through the caller's
 * callback, the command runner or the command bus, and the card's own layout decides whether its
 * actions sit beside or below the badges.
 */
#include "VantoKit/SuiteUI/VantoVirtualMemoryBadgeView.h"

#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Formatting/VantoByteFormatter.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"
#include "VantoKit/Suite/VantoSuiteCommandBus.h"
#include "VantoKit/SuiteUI/VantoAdaptiveGridLayout.h"
#include "VantoKit/SuiteUI/VantoOffloadProgressBanner.h"
#include "VantoKit/SuiteUI/VantoSuiteCommandRunner.h"
#include "VantoKit/SuiteUI/VantoSuiteProgressTrack.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <cmath>

using namespace Qt::StringLiterals;
using VantoByteFormatter::format;

namespace {

// The virtual disks' pill; the others take the glass tokens.
const QColor kMint(71, 230, 193);

// Counts mounted things, not bytes: one pool, one sparse disk or one RAM disk is enough, while
// swap in use does not count. The card's status colour asks this function; the pill asks the
// summary's own isKilnorVirtualExpansionActive() instead.
bool expansionActive(const VantoVirtualMemorySummary &summary)
{
    return summary.activeDiskPoolCount >= 1 || summary.mountedSparseDiskCount >= 1 || summary.mountedRAMDiskCount >= 1;
}

// The card's header: the badges and the actions in one row when both fit side by side at
// their ideal widths (8 apart, the actions at the trailing end), else the actions below.
class RowOrColumnLayout : public QLayout {
public:
    // addWidget() ends in addItem(), so the order of the two calls fixes the indexes that badges()
    // and actions() rely on: 0 and 1. A null `actions` leaves a single item, which the size and
    // placement code detects by the item count.
    RowOrColumnLayout(QWidget *badges, QWidget *actions, QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        addWidget(badges);
        if (actions)
            addWidget(actions);
    }
    // QLayout leaves its items to the subclass. Only the item wrappers are deleted here; the
    // widgets inside them belong to their parent widget.
    ~RowOrColumnLayout() override { qDeleteAll(m_items); }

    // A lone badges item counts as fitting at any width, which keeps place() out of its column
    // branch when there are no actions. With badges 300 wide and actions 180, the row needs 300 +
    // 8 + 180 = 488, and exactly 488 still fits.
    bool fitsInRow(int width) const
    {
        return m_items.size() < 2 || badges()->sizeHint().width() + kGap + actions()->sizeHint().width() <= width;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, which is how Qt's walks over a layout's items
    // learn that they have reached the end.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    // The range is checked first because QList::takeAt() requires a valid index, while the layout
    // contract asks for null. The caller owns the item it gets.
    QLayoutItem *takeAt(int index) override { return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of place(), so the height promised for a width is worked out by the same code that
    // later positions the items.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    // Asks for exactly the one-row width, where fitsInRow() still holds, so the hinted height is
    // that of the row form.
    QSize sizeHint() const override
    {
        const int width = badges()->sizeHint().width() + (m_items.size() < 2 ? 0 : kGap + actions()->sizeHint().width());
        return QSize(width, heightForWidth(width));
    }
    // The column form lets the width shrink to the wider of the two items. The actions count with
    // their full hint because place() never squeezes them, whereas the badges may go down to their
    // own minimum. The height stays 0 because it depends on the width and comes from
    // heightForWidth().
    QSize minimumSize() const override
    {
        const int actionsWidth = m_items.size() < 2 ? 0 : actions()->sizeHint().width();
        return QSize(qMax(badges()->minimumSize().width(), actionsWidth), 0);
    }
    void setGeometry(const QRect &rect) override
    {
        // The base class records the rectangle that geometry() reports; place() alone would move
        // the items without updating it.
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    static constexpr int kGap = 8;
    QLayoutItem *badges() const { return m_items.at(0); }
    QLayoutItem *actions() const { return m_items.at(1); }

    // Works out either arrangement and returns its height, moving items only when `apply` is set.
    // In the row form the shorter item is centred: with badges 40 high and actions 24, the actions
    // start (40 - 24) / 2 = 8 below the top.
    int place(const QRect &rect, bool apply) const
    {
        // Without actions this is an invalid QSize with height -1, so the qMax() below settles on
        // the badges' height.
        const QSize actionsSize = m_items.size() < 2 ? QSize() : actions()->sizeHint();
        if (fitsInRow(rect.width())) {
            // The cap matters only for badges without actions: they count as fitting even when
            // narrower than their hint, and their height is then asked for at the reduced width.
            const int badgesWidth = qMin(rect.width(), badges()->sizeHint().width());
            const int badgesHeight = badges()->heightForWidth(badgesWidth);
            const int height = qMax(badgesHeight, actionsSize.height());
            if (apply) {
                badges()->setGeometry(QRect(rect.left(), rect.top() + (height - badgesHeight) / 2, badgesWidth, badgesHeight));
                // QRect::right() is one less than the edge, hence the + 1. In a rectangle from 0
                // with width 400, right() is 399, and actions 120 wide start at 400 - 120 = 280.
                if (m_items.size() > 1)
                    actions()->setGeometry(QRect(QPoint(rect.right() + 1 - actionsSize.width(),
                                                        rect.top() + (height - actionsSize.height()) / 2),
                                                 actionsSize));
            }
            return height;
        }
        // Reached only with two items, so actions() is valid from here on. The badges take the
        // whole width and the gap of the row form now separates the items vertically: badges 44
        // high and actions 24 give 44 + 8 + 24 = 76.
        const int badgesHeight = badges()->heightForWidth(rect.width());
        if (apply) {
            badges()->setGeometry(QRect(rect.left(), rect.top(), rect.width(), badgesHeight));
            actions()->setGeometry(QRect(QPoint(rect.left(), rect.top() + badgesHeight + kGap), actionsSize));
        }
        return badgesHeight + kGap + actionsSize.height();
    }

    QList<QLayoutItem *> m_items;
};

// A panel on surface1 with rounded corners: the stat pills' ground.
class StatPill : public VantoGlassSurface {
public:
    StatPill(const QString &label, const QString &value, const QString &detail, const QColor &tint)
        : VantoGlassSurface(8, VantoGlassTokens::surface1())
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *stack = VantoBoxLayout::column(this, 2, {9, 7, 9, 7});
        auto *labelText = new VantoElidedLabel(label, vantoSystemFont(9.5), VantoGlassTokens::textMuted());
        labelText->setObjectName(u"label"_s);
        stack->addWidget(labelText);
        auto *valueText = new VantoElidedLabel(value, vantoMonospaced(vantoSystemFont(10.5, QFont::Bold)), tint);
        valueText->setObjectName(u"value"_s);
        valueText->setMinimumScale(0.8);
        stack->addWidget(valueText);
        // An empty detail adds no label at all, so such a pill is one line shorter. Callers pass
        // an empty string to get this form.
        if (!detail.isEmpty()) {
            auto *detailText =
                new VantoElidedLabel(detail, vantoMonospaced(vantoSystemFont(9)), VantoGlassTokens::textSecondary());
            detailText->setObjectName(u"detail"_s);
            // Eliding in the middle keeps both ends of a long list of names readable.
            detailText->setElideMode(Qt::ElideMiddle);
            stack->addWidget(detailText);
        }
    }
};

// A titled bar: the title and the value text over a track filled to the fraction.
QWidget *gauge(const QString &title, const QString &value, double fraction, const QColor &tint)
{
    // The gauge starts without a parent; adding it to a layout that is installed on a widget gives
    // it one, and with it an owner.
    auto *gauge = new QWidget;
    gauge->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *stack = VantoBoxLayout::column(gauge, 5);
    auto *row = VantoBoxLayout::row(nullptr, 6);
    auto *titleText =
        new VantoElidedLabel(title, vantoFont(VantoTextStyle::caption2, QFont::Bold), VantoGlassTokens::textSecondary());
    titleText->setObjectName(u"title"_s);
    // The figures keep their room; the title gives way first.
    titleText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(titleText, 1);
    auto *valueText =
        new VantoElidedLabel(value, vantoMonospaced(vantoSystemFont(10.5, QFont::DemiBold)), VantoGlassTokens::textPrimary());
    valueText->setObjectName(u"value"_s);
    row->addWidget(valueText);
    stack->addLayout(row);
    // NaN compares false with everything, so it is turned into 0 explicitly instead of leaving the
    // outcome to the order of comparisons in qBound(). A fraction of 1.3 then draws as a full
    // track and -0.2 as an empty one.
    auto *track = new VantoSuiteProgressTrack(qBound(0.0, std::isnan(fraction) ? 0.0 : fraction, 1.0),
                                              {6, withAlpha(Qt::white, 0.08), tint, withAlpha(tint, 0.55), 4});
    track->setObjectName(u"bar"_s);
    stack->addWidget(track);
    return gauge;
}

QString usage(qint64 used, qint64 total, double percent)
{
    // The percent is passed in, not derived from the two sizes, so the text and the track's
    // fraction rest on the same getter. arg() applies to the last piece only and cannot touch the
    // formatted sizes.
    return format(used) + u" / "_s + format(total) + u" (%1%)"_s.arg(VantoVirtualMemoryGaugeCard::roundedPercent(percent));
}

} // namespace

// ---- Header pill ------------------------------------------------------------------------

QColor VantoVirtualMemoryHeaderPill::pillColor(const VantoVirtualMemorySummary &summary)
{
    // The order of the tests is the ranking: with warning pressure and an active expansion the
    // pill is violet, since the warning branch is reached only without one. Levels are matched by
    // exact spelling, and any other string counts as no pressure.
    if (summary.pressureLevel == u"critical"_s)
        return VantoGlassTokens::danger();
    if (summary.isKilnorVirtualExpansionActive())
        return VantoGlassTokens::accentViolet();
    if (summary.pressureLevel == u"warning"_s)
        return VantoGlassTokens::warning();
    return VantoGlassTokens::accentCyan();
}

VantoVirtualMemoryHeaderPill::VantoVirtualMemoryHeaderPill(const VantoVirtualMemorySummary &summary,
                                                           VantoLanguage language, std::function<void()> onTap,
                                                           QWidget *parent)
    : QAbstractButton(parent)
    , m_color(pillColor(summary))
    , m_symbolName(summary.isKilnorVirtualExpansionActive() ? u"externaldrive.badge.timemachine"_s : u"memorychip"_s)
{
    const QString badge = summary.compactBadgeText();
    // The separator belongs to the branch, so an empty badge text leaves no dangling colon: a
    // badge of `4 GB` gives `VM: 4 GB`, an empty one `VM ON`.
    m_title = vantoText(u"VM"_s, u"Sanal Bellek"_s, language) + (badge.isEmpty() ? u" ON"_s : u": "_s + badge);
    setText(m_title);
    setAccessibleName(m_title);
    setToolTip(vantoText(u"Virtual Memory active — click to open Kilnor"_s,
                         u"Sanal Bellek aktif — Kilnor ile yönetmek için tıklayın"_s, language));
    // The size hints and paintEvent() measure with font(), so the title's font has to be set on
    // the widget itself and not only on the painter.
    setFont(vantoMonospaced(vantoSystemFont(11, QFont::DemiBold)));
    // The capsule leaves its corners unpainted; this keeps Qt from filling them with the widget's
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The callback is copied into the handler and tested at the click, because calling an empty
    // std::function throws.
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
        else
            VantoSuiteApp(VantoSuiteApp::kilnor).launch();
    });
}

namespace {

// Shared by sizeHint() and paintEvent(), so a change here moves the hint and the drawing together.
// Apart from the symbol and the text, the pill's width is 6 + 5 + 5 + 2 × 9 = 34.
constexpr qreal kPillDot = 6;
constexpr qreal kPillSpacing = 5;
constexpr qreal kPillHorizontalPadding = 9;
constexpr qreal kPillVerticalPadding = 4;

// The symbol is sized from a font of 10, a step below the title's 11. Both the hint and the
// painting must take the side from here, or the title's room would no longer match its width.
int pillSymbolSide() { return VantoSymbolImage::sizeFor(vantoSystemFont(10, QFont::DemiBold)); }

} // namespace

QSize VantoVirtualMemoryHeaderPill::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Widths stay fractional until the one rounding up at the end, so the title is not handed less
    // than its advance. With a symbol of 12 and a title of 50.3, 34 + 12 + 50.3 = 96.3 becomes 97.
    const qreal width = kPillDot + kPillSpacing + pillSymbolSide() + kPillSpacing + metrics.horizontalAdvance(m_title);
    return QSize(qCeil(width + 2 * kPillHorizontalPadding),
                 qCeil(qMax<qreal>(metrics.height(), pillSymbolSide()) + 2 * kPillVerticalPadding));
}

QSize VantoVirtualMemoryHeaderPill::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // Everything but the title keeps its size, and the title may shrink to a lone ellipsis. For a
    // title of 50.3 and an ellipsis of 9.1 the difference of 41.2 is floored to 41, so a hint of
    // 97 gives 56. A title narrower than the ellipsis gives a negative difference, which is held
    // at 0 so that the minimum does not exceed the hint.
    const qreal text = metrics.horizontalAdvance(m_title) - metrics.horizontalAdvance(u"…"_s);
    return QSize(qMax(0, sizeHint().width() - qFloor(qMax<qreal>(0, text))), sizeHint().height());
}

void VantoVirtualMemoryHeaderPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    VantoGlassShape::paint(painter, bounds, VantoGlassShape::capsule, withAlpha(m_color, 0.20), withAlpha(m_color, 0.45));
    const QRectF inner = bounds.adjusted(kPillHorizontalPadding, kPillVerticalPadding, -kPillHorizontalPadding,
                                         -kPillVerticalPadding);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Positions are worked out from left to right with a running x, and this mirrors each box
    // inside the padded area only when it is drawn. With the area from 9 to 91, the dot at x 9
    // with width 6 lands at 9 + 91 - 9 - 6 = 85 and ends at 91.
    const auto placed = [&](qreal x, qreal width) { return rightToLeft ? inner.left() + inner.right() - x - width : x; };
    qreal x = inner.left();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(placed(x, kPillDot), inner.center().y() - kPillDot / 2, kPillDot, kPillDot));
    x += kPillDot + kPillSpacing;
    const qreal side = pillSymbolSide();
    VantoSymbolImage::paint(painter, m_symbolName, QRectF(placed(x, side), inner.center().y() - side / 2, side, side), m_color);
    x += side + kPillSpacing;
    // A pill narrower than its fixed parts would leave negative room; 0 makes the title's box
    // empty instead.
    const qreal room = qMax<qreal>(0, inner.right() - x);
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(m_color);
    // The extra half pixel stops rounding from eliding a title that has just its own width.
    // AlignLeading follows the layout direction, so in a right-to-left layout the text starts at
    // the right end of its mirrored box.
    painter.drawText(QRectF(placed(x, room), inner.top(), room, inner.height()),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(m_title, Qt::ElideRight, room + 0.5));
}

// ---- Gauge card -------------------------------------------------------------------------

QColor VantoVirtualMemoryGaugeCard::statusColor(const VantoVirtualMemorySummary &summary)
{
    // A `warning` level plays no part here, whereas pillColor() has a branch for it, so the card
    // and the pill can differ in colour for the same summary.
    if (summary.pressureLevel == u"critical"_s)
        return VantoGlassTokens::danger();
    if (expansionActive(summary))
        return VantoGlassTokens::accentViolet();
    if (summary.swapUsedBytes >= 1)
        return VantoGlassTokens::accentCyan();
    return VantoGlassTokens::success();
}

qint64 VantoVirtualMemoryGaugeCard::roundedPercent(double percent)
{
    // The banner's helper takes a fraction, hence the division: 62.4 goes in as 0.624. Going
    // through it keeps one rounding rule for both views.
    return VantoOffloadProgressBanner::percentage(percent / 100);
}

VantoVirtualMemoryGaugeCard::VantoVirtualMemoryGaugeCard(const VantoVirtualMemorySummary &summary,
                                                         VantoLanguage language, const QColor &accentColor,
                                                         VantoSuiteApp sourceApp, Feedback onFeedback, QWidget *parent)
    : VantoGlassCard(14, 13, new QWidget, parent)
{
    // One colour for the title's symbol, the state tag and the virtual gauge, so these three
    // change together.
    const QColor status = statusColor(summary);
    const auto say = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    auto *stack = VantoBoxLayout::column(content(), 10);

    // Header: the badges, and the memory tool's actions when its tool or bundle is found.
    auto *badges = new QWidget;
    badges->setObjectName(u"badges"_s);
    auto *flow = new VantoFlowLayout(7, 5, badges);
    auto *title = new QWidget;
    title->setObjectName(u"title"_s);
    auto *titleRow = VantoBoxLayout::row(title, 6);
    const QFont titleFont = vantoFont(VantoTextStyle::subheadline, QFont::Bold);
    titleRow->addWidget(new VantoSymbolView(u"externaldrive.badge.timemachine"_s, VantoSymbolImage::sizeFor(titleFont), status));
    auto *titleText = new VantoElidedLabel(say(u"Virtual Memory & Kilnor Pools"_s, u"Sanal Bellek & Kilnor Havuzları"_s),
                                           titleFont, VantoGlassTokens::textPrimary());
    // The title stays at its full hint instead of eliding, which makes it part of the width that
    // the header weighs when it chooses between row and column.
    titleText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(titleText);
    flow->addWidget(title);
    // The word and the colour come from separate tests, isAnyVirtualMemoryActive() and
    // statusColor(); changing one does not move the other.
    auto *state =
        new VantoCapsuleTag(summary.isAnyVirtualMemoryActive() ? say(u"ACTIVE"_s, u"AÇIK"_s) : say(u"STANDBY"_s, u"HAZIR"_s),
                            status, VantoCapsuleTag::counter);
    state->setObjectName(u"stateBadge"_s);
    flow->addWidget(state);
    if (summary.isKilnorRunning) {
        auto *live = new VantoCapsuleTag(u"Kilnor Live"_s, VantoGlassTokens::success(), VantoCapsuleTag::badge);
        live->setObjectName(u"kilnorLiveBadge"_s);
        flow->addWidget(live);
    }
    // Shown only once something virtual is allocated, by the same test that decides between
    // figures and the standby text in the virtual gauge below.
    if (summary.totalVirtualAllocatedBytes() >= 1) {
        auto *capacity = new VantoCapsuleTag(say(u"Effective: "_s + format(summary.totalEffectiveMemoryCapacityBytes()),
                                                 u"Efektif: "_s + format(summary.totalEffectiveMemoryCapacityBytes())),
                                             VantoGlassTokens::textSecondary(), VantoCapsuleTag::chip);
        capacity->setObjectName(u"capacityBadge"_s);
        flow->addWidget(capacity);
    }

    // Stays null when neither the command line tool nor the bundle is found, which
    // RowOrColumnLayout accepts as a header of badges alone.
    QWidget *actions = nullptr;
    const VantoSuiteApp kilnor = VantoSuiteApp::kilnor;
    // Asked once and used twice: it can bring up the row of actions by itself, and it alone brings
    // up the Disk Lab button. With only the command line tool found, the row holds the offload
    // button and perhaps the thaw button.
    const bool installed = kilnor.isInstalled();
    if (kilnor.isCLIAvailable() || installed) {
        actions = new QWidget;
        actions->setObjectName(u"actions"_s);
        auto *row = VantoBoxLayout::row(actions, 6);
        // Captures by reference because it runs only during the constructor; the click handlers
        // below outlive it and copy what they need.
        const auto button = [&](const QString &name, const QString &text, const QString &symbol, bool active) {
            auto *button = new VantoGlassButtonStyle(text, active);
            button->setObjectName(name);
            button->setSymbol(symbol);
            button->setFont(vantoFont(VantoTextStyle::caption2, QFont::Bold));
            row->addWidget(button);
            return button;
        };
        // Success without a summary says what was done; a failure passes the bus's text on.
        const auto inBackground = [sourceApp, onFeedback](VantoSuiteCommandKind kind, const QString &done) {
            // The outer call returns the actual click handler. It copies the kind, the text, the
            // source app and the callback, since the constructor's locals are gone by the time of
            // a click, and it holds no pointer to the card.
            return [=] {
                VantoSuiteCommandRunner::executeInBackground(
                    kind, sourceApp, VantoSuiteApp::kilnor,
                    [done](const VantoSuiteCommandResult &result) {
                        return result.succeeded && result.summary.isEmpty() ? done : result.summary;
                    },
                    onFeedback);
            };
        };
        connect(button(u"smartOffload"_s, say(u"Smart Offload"_s, u"Akıllı RAM Aç"_s), u"bolt.fill"_s, true),
                &QAbstractButton::clicked, this,
                inBackground(VantoSuiteCommandKind::ramSmartOffload,
                             say(u"Completed Kilnor Smart RAM Offload"_s, u"Kilnor Akıllı RAM Açma tamamlandı"_s)));
        // The count in the label is the one from the summary at construction: three frozen
        // applications give `Thaw (3)`. Each translation must keep its %1 for arg() to fill.
        if (summary.frozenAppCount >= 1)
            connect(button(u"thaw"_s, say(u"Thaw (%1)"_s, u"Uyandır (%1)"_s).arg(summary.frozenAppCount), u"sun.max.fill"_s,
                           false),
                    &QAbstractButton::clicked, this,
                    inBackground(VantoSuiteCommandKind::ramThawAll,
                                 say(u"Thawed all frozen apps via Kilnor CLI"_s,
                                     u"Kilnor CLI ile donuk uygulamalar uyandırıldı"_s)));
        if (installed)
            connect(button(u"diskLab"_s, u"Disk Lab"_s, u"externaldrive.badge.timemachine"_s, false),
                    &QAbstractButton::clicked, this, [sourceApp] {
                        VantoSuiteCommandBus::shared().send(VantoSuiteCommandKind::ramOpenDiskLab, sourceApp,
                                                            VantoSuiteApp::kilnor, std::nullopt, std::nullopt,
                                                            std::nullopt, true, true);
                    });
    }
    auto *header = new QWidget;
    // headerIsRow() looks the header up by this name, so the two strings must stay the same.
    header->setObjectName(u"header"_s);
    // Passing `header` as the parent installs the layout on it, which gives the layout an owner
    // and makes the badges and actions children of the header.
    new RowOrColumnLayout(badges, actions, header);
    stack->addWidget(header);

    // Gauges.
    auto *gauges = new QWidget;
    auto *gaugeGrid = new VantoAdaptiveGridLayout(256, 14, 10, gauges);
    QWidget *physical = gauge(say(u"Physical RAM"_s, u"Fiziksel RAM"_s),
                              usage(summary.physicalUsedBytes, summary.physicalTotalBytes, summary.physicalUsedPercent()),
                              summary.physicalUsedPercent() / 100, accentColor);
    physical->setObjectName(u"physicalGauge"_s);
    gaugeGrid->addWidget(physical);
    // Only the text switches to standby; the track still gets virtualUsedPercent(), and gauge()
    // turns a NaN into an empty bar.
    const bool allocated = summary.totalVirtualAllocatedBytes() >= 1;
    QWidget *virtualArea = gauge(
        say(u"Virtual RAM Area (Swap + Kilnor)"_s, u"Sanal RAM Alanı (Swap + Kilnor)"_s),
        allocated ? usage(summary.totalVirtualUsedBytes(), summary.totalVirtualAllocatedBytes(), summary.virtualUsedPercent())
                  : say(u"0 B (Standby)"_s, u"0 B (Boşta)"_s),
        summary.virtualUsedPercent() / 100, status);
    virtualArea->setObjectName(u"virtualGauge"_s);
    gaugeGrid->addWidget(virtualArea);
    stack->addWidget(gauges);

    // Stat pills.
    auto *pills = new QWidget;
    auto *pillGrid = new VantoAdaptiveGridLayout(155, 8, 8, pills);
    const auto addPill = [&](const QString &name, const QString &label, const QString &value, const QString &detail,
                             const QColor &tint) {
        auto *pill = new StatPill(label, value, detail, tint);
        pill->setObjectName(name);
        pillGrid->addWidget(pill);
    };
    // A total below 1 drops the detail line and with it the percentage, which would have nothing
    // to relate to. Three swap files, a quarter used and encrypted, read `Swap (3)` with the
    // detail `25% • AES-XTS`.
    addPill(u"swapPill"_s, summary.swapFileCount < 1 ? u"Swap"_s : u"Swap (%1)"_s.arg(summary.swapFileCount),
            format(summary.swapUsedBytes) + u" / "_s + format(summary.swapTotalBytes),
            summary.swapTotalBytes < 1 ? QString()
                                       : u"%1% • %2"_s.arg(roundedPercent(summary.swapUsedPercent()))
                                             .arg(summary.swapEncrypted ? u"AES-XTS"_s : u"Plain"_s),
            summary.swapUsedBytes < 1 ? VantoGlassTokens::textSecondary() : VantoGlassTokens::accentCyan());
    const QString off = say(u"Off"_s, u"Kapalı"_s);
    // The pool count decides both value and tint. The names need no test of their own: joining an
    // empty list gives an empty string, for which StatPill leaves the detail out. The sparse disk
    // pill works the same way.
    addPill(u"poolPill"_s, say(u"mmap Disk Pools"_s, u"Disk Bellek Havuzu"_s),
            summary.activeDiskPoolCount < 1 ? off
                                            : format(summary.diskPoolActualDiskBytes) + u" / "_s +
                                                  format(summary.diskPoolVirtualBytes),
            summary.diskPoolNames.join(u", "_s), summary.activeDiskPoolCount < 1 ? VantoGlassTokens::textMuted() : VantoGlassTokens::accentViolet());
    addPill(u"sparsePill"_s, say(u"Sparse Virtual Disk"_s, u"Seyrek Sanal Disk"_s),
            summary.mountedSparseDiskCount < 1 ? off
                                               : format(summary.sparseDiskActualBytes) + u" / "_s +
                                                     format(summary.sparseDiskVirtualBytes),
            summary.sparseDiskNames.join(u", "_s), summary.mountedSparseDiskCount < 1 ? VantoGlassTokens::textMuted() : kMint);
    // One pill for two subjects. Without a RAM disk the value is the frozen count, such as `2
    // frozen`; with one it is the disks' total size. Reclaimed bytes take the detail line ahead of
    // the disk names, and either a disk or a frozen application is enough for the warning tint.
    addPill(u"ramDiskPill"_s, say(u"RAM-Disk / Frozen"_s, u"RAM-Disk / Donuk"_s),
            summary.mountedRAMDiskCount < 1 ? u"%1 "_s.arg(summary.frozenAppCount) + say(u"frozen"_s, u"donuk"_s)
                                            : format(summary.ramDiskTotalBytes),
            summary.reclaimedFromFrozenBytes >= 1 ? u"↓ "_s + format(summary.reclaimedFromFrozenBytes)
                                                  : summary.ramDiskNames.join(u", "_s),
            summary.mountedRAMDiskCount >= 1 || summary.frozenAppCount >= 1 ? VantoGlassTokens::warning()
                                                                            : VantoGlassTokens::textMuted());
    stack->addWidget(pills);
}

bool VantoVirtualMemoryGaugeCard::headerIsRow() const
{
    const QWidget *header = findChild<QWidget *>(u"header"_s);
    // RowOrColumnLayout has no Q_OBJECT, so qobject_cast cannot single it out. The answer is
    // worked out afresh from the header's present width by the test that place() uses, so it means
    // something only once the card has been laid out; a missing header or another layout counts as
    // not a row.
    const auto *layout = header ? dynamic_cast<const RowOrColumnLayout *>(header->layout()) : nullptr;
    return layout && layout->fitsInRow(header->width());
}
