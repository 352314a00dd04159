/*
 * Builds the small controls of a dark glass look (labels, dividers, check boxes, pickers,
 * segments, sliders, colour wells, fields) and sets their colours, symbols and contents. Factory
 * functions create a widget under the given parent, name it and return it; larger pieces such as a
 * heading are put together from smaller ones. Controls whose text may not fit measure and draw it
 * themselves, using the same line breaking for the height they ask for and for what they paint.
 * Text colour goes through setTextColor, which also prepares the dimmed colour of a disabled
 * control. Values set from code are kept apart from the user's choices, so showing a value does
 * not report an edit. The discard functions at the end take widgets out at once and delete them
 * later.
 */
#include "Parvel/Widgets/StudioWidgets.h"

#include "VantoKit/FoundationUI/Design/VantoFocusMark.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace StudioWidgets {

void clearGround(QScrollArea *scroll)
{
    // The roles "background: transparent" sets.
    QPalette palette = scroll->palette();
    // The brushes are set without a colour group, so they hold for the active, inactive and
    // disabled states alike.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Light, QPalette::Midlight, QPalette::Dark, QPalette::Shadow})
        palette.setBrush(role, Qt::transparent);
    scroll->setPalette(palette);
    // The viewport is a widget of its own that fills its ground by itself, so clearing the scroll
    // area's palette alone does not decide what is drawn there.
    scroll->viewport()->setAutoFillBackground(false);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // A glass button draws its label itself, in a colour of its own.
    if (auto *button = qobject_cast<VantoGlassButtonStyle *>(widget))
        button->setLabelColor(color);
    // The change is made on a copy of the current palette, so the roles not named here keep the
    // colours the widget already has.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    // A control that cannot be used shows it.
    const QColor dimmed = withOpacity(color, 0.45);
    // This has to follow the calls above: setColor without a group writes every group, the
    // disabled one included, and would overwrite the dimmed colour if it came later.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, dimmed);
    widget->setPalette(palette);
}

QLabel *label(const QString &objectName, const QFont &font, const QColor &color, QWidget *parent)
{
    // The label starts with an empty text; the caller fills it in, as heading() does with its
    // title.
    QLabel *shown = vantoPlainLabel(new QLabel(parent), QString(), font, color);
    shown->setObjectName(objectName);
    return shown;
}

QWidget *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QWidget(parent);
    // A plain widget paints nothing of its own; with this it fills itself with the Window colour
    // set below, and that fill is the line.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VantoGlassTokens::borderSubtle());
    line->setPalette(palette);
    // Only the thickness is fixed, at one pixel; the length is left to the layout.
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

namespace {

// A check box whose title wraps onto more lines when the width runs short.
class WrappingCheckBox : public QCheckBox {
public:
    explicit WrappingCheckBox(QWidget *parent)
        : QCheckBox(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        // The preferred width is that of the whole title on one line, so it wraps only when the
        // layout gives less. Without an icon the text begins at 16 + 7 = 23, so a title 100 wide
        // asks for 123.
        const QSize line = fontMetrics().size(Qt::TextSingleLine, text());
        return {textLeft() + iconRoom() + line.width(), qMax(indicatorSize().height(), line.height())};
    }
    QSize minimumSizeHint() const override
    {
        // Room for the box and about six average characters; below the preferred width the title
        // gains lines, and heightForWidth tells the layout how tall they are.
        return {textLeft() + fontMetrics().averageCharWidth() * 6, qMax(indicatorSize().height(), fontMetrics().height())};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measured as drawn: a line of Persian or Japanese, taken from a fallback font, is taller
        // than the widget's own font says.
        const QList<Line> lines = linesIn(width - textLeft() - iconRoom());
        // The lines are stacked from zero, so the bottom of the last one is the height of them
        // all. It is rounded up so that the last line fits whole when shownLines checks it, and it
        // never falls below the box.
        return qMax(indicatorSize().height(), lines.isEmpty() ? 0 : qCeil(lines.last().top + lines.last().height));
    }

protected:
    // The whole widget answers a click, wrapped lines and empty space included, since the title is
    // placed here and not where the style would expect it.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A painter starts in the application's direction, not the widget's: "leading" is the widget's.
        painter.setLayoutDirection(layoutDirection());
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.45);
        // Laid out left to right, then mirrored in a right-to-left window.
        const auto place = [this](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        const int lineHeight = fontMetrics().height();
        const QSize indicator = indicatorSize();
        paintIndicator(painter, QRectF(place(QRect(QPoint(0, qMax(0, (lineHeight - indicator.height()) / 2)), indicator)))
                                    .adjusted(0.5, 0.5, -0.5, -0.5));
        int left = textLeft();
        if (!icon().isNull()) {
            const QSize side = iconSize();
            icon().paint(&painter, place(QRect(QPoint(left, (lineHeight - side.height()) / 2), side)));
            left += iconRoom();
        }
        // The active colour is used even when the box is disabled, because the painter's opacity
        // already dims it; the disabled colour from setTextColor carries 0.45 of its own, and both
        // together would leave about 0.2.
        painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        // The room left here equals the one heightForWidth measures with, so the title breaks at
        // the same places in both.
        const QList<Line> lines = shownLines(width() - left);
        QStringList texts;
        for (const Line &line : lines) {
            // A Latin title (".ssh") keeps its own order in a right-to-left line.
            const QRect box(left, qFloor(line.top), width() - left, qCeil(line.height));
            painter.drawText(place(box), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                             vantoShownIn(layoutDirection(), line.text));
            texts.append(line.text);
        }
        // Read by the kit's probe and the tests: what is drawn, line by line.
        setProperty("vantoDisplayedTexts", texts);
    }

private:
    // On the dark glass a checked box is the brightest thing in its row: filled with the
    // accent, a white tick; an unchecked one is an outlined glass square.
    void paintIndicator(QPainter &painter, const QRectF &box) const
    {
        const QColor accent = VantoProductPalette(VantoProductPalette::deepCobalt).accentColor();
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        if (isChecked()) {
            painter.fillPath(shape, accent);
            QPainterPath tick;
            // The tick is given in fractions of the box so that it scales with it. A box 15 wide
            // and high at the origin puts its points at (3.6, 7.8), (6.45, 10.5) and (11.55,
            // 4.65).
            tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
            tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.31);
            // The stroke grows with the box but is never thinner than 1.6: a box 15 wide gives 15
            // / 8 = 1.875.
            painter.setPen(QPen(Qt::white, qMax<qreal>(1.6, box.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(tick);
        } else {
            painter.fillPath(shape, VantoGlassTokens::surface2());
            painter.setPen(QPen(VantoGlassTokens::borderStrong(), 1));
            painter.drawPath(shape);
        }
        if (VantoFocusMark::isShown(this))
            VantoFocusMark::paint(painter, box.adjusted(-2, -2, 2, 2), 6);
    }
    // One line of the wrapped title; top is measured from the top of the title, and height is that
    // of the line as laid out, whatever font its characters came from.
    struct Line {
        QString text;
        qreal top = 0;
        qreal height = 0;
    };
    // The title wrapped at `room`, each line with its place.
    QList<Line> linesIn(int room) const
    {
        const QString title = text();
        QTextLayout layout(title, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<Line> lines;
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's text range and height are read, since
            // setting it is what lays the line out. At least 1 is passed, because the room may be
            // zero or negative in a very narrow widget.
            line.setLineWidth(qMax(1, room));
            // The layout does not stack lines by itself; each one is placed under the sum of the
            // heights before it.
            line.setPosition(QPointF(0, y));
            lines.append({title.mid(line.textStart(), line.textLength()), y, line.height()});
            y += line.height();
        }
        layout.endLayout();
        return lines;
    }
    // As many lines as the height holds: a line that does not fit whole is never cut through,
    // the last one shown ends with "…" instead.
    QList<Line> shownLines(int room) const
    {
        QList<Line> lines = linesIn(room);
        qsizetype fitting = 0;
        // Lines are counted while their bottom is inside the widget, with half a pixel allowed for
        // fractional heights. Three lines of 17 in a height of 40 end at 17, 34 and 51, so two
        // fit.
        while (fitting < lines.size() && lines.at(fitting).top + lines.at(fitting).height <= height() + 0.5)
            ++fitting;
        // At least one line is kept, even when the widget is lower than a single line.
        fitting = qMax<qsizetype>(1, fitting);
        if (fitting < lines.size()) {
            QString rest;
            // The last line that fits is joined with all that follows, so that the cut falls where
            // the room ends and not at the old line break. The spaces at the breaks are still in
            // the texts here and keep the words apart.
            for (qsizetype i = fitting - 1; i < lines.size(); ++i)
                rest += lines.at(i).text;
            lines[fitting - 1].text = vantoEllipsisOutsideIsolates(fontMetrics().elidedText(rest.trimmed(), Qt::ElideRight, room));
            lines.resize(fitting);
        }
        // A wrapped line keeps the space it was broken at, which would push the text off its edge
        // in a right-to-left row. Trimming waits until the joining above is done.
        for (Line &line : lines)
            line.text = line.text.trimmed();
        return lines;
    }
    QSize indicatorSize() const { return {16, 16}; }
    // The icon's width and a gap of 5 after it, or nothing without an icon; each measurement of
    // the title adds it to textLeft().
    int iconRoom() const { return icon().isNull() ? 0 : iconSize().width() + 5; }
    int textLeft() const { return indicatorSize().width() + 7; }
};

} // namespace

QCheckBox *toggle(const QString &objectName, const QFont &font, const QColor &color, QWidget *parent)
{
    // The box is returned without a title, which the caller sets; its height then follows from how
    // that title wraps.
    QCheckBox *box = new WrappingCheckBox(parent);
    box->setObjectName(objectName);
    box->setFont(font);
    setTextColor(box, color);
    return box;
}

namespace {

// A picker whose chosen entry, when longer than the field, is cut with "…" at the end of its own
// reading and shown whole as the tooltip (unless the picker has one of its own); the kit's probe reads the text as drawn.
class ElidingPicker : public QComboBox {
public:
    explicit ElidingPicker(QWidget *parent)
        : QComboBox(parent)
    {
        // The property and the tooltip are worked out when something changes, not while painting.
        // The text is one cause; the width, the font and the style are the others, handled in the
        // two events below.
        connect(this, &QComboBox::currentTextChanged, this, &ElidingPicker::updateShownText);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QComboBox::resizeEvent(event);
        updateShownText();
    }
    void changeEvent(QEvent *event) override
    {
        QComboBox::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            updateShownText();
    }
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The frame and arrow are drawn first, then the label over them, with the option's text
        // replaced by the cut one; the entry itself is not changed.
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // A Latin entry ("Firefox / Gecko (-no-remote -profile)") keeps its own order in a
        // right-to-left picker, cut or whole.
        option.currentText = vantoShownIn(layoutDirection(), shownText(option));
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    QString shownText(const QStyleOptionComboBox &option) const
    {
        // The style decides how much of the picker belongs to the text, after its padding and
        // arrow, so the room is asked of it and not taken from the widget's width.
        const int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
        // The label is drawn a pixel in from each side of the field.
        return vantoEllipsisOutsideIsolates(fontMetrics().elidedText(option.currentText, Qt::ElideRight, room - 2));
    }
    void updateShownText()
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QString shown = shownText(option);
        setProperty("vantoDisplayedTexts", QStringList{shown == currentText() ? shown : vantoShownIn(layoutDirection(), shown)});
        // A tooltip the caller set (what the choice does) stays.
        if (!toolTip().isEmpty() && toolTip() != m_wholeText)
            return;
        // Remembering the tooltip set here is how the check above tells it from a caller's. After
        // a cut entry both hold its whole text, so the next entry may replace it; when that one
        // fits, both become empty and the tooltip goes.
        m_wholeText = shown == currentText() ? QString() : currentText();
        setToolTip(m_wholeText);
    }

    // The tooltip this picker last set itself, empty when it set none.
    QString m_wholeText;
};

// Draws a picker's open list in the list's direction, in the picker's font, each entry shown as
// the chosen one is: a Latin entry ("Firefox / Gecko (-no-remote -profile)") keeps its own order
// in a right-to-left list, and a right-to-left entry reads from the right. (The menu-like
// delegate a style may choose draws every list left to right.)
class ShownEntryDelegate : public QStyledItemDelegate {
public:
    // The picker is also the delegate's parent and so deletes it, which keeps m_picker valid for
    // as long as the delegate lives.
    explicit ShownEntryDelegate(QComboBox *picker)
        : QStyledItemDelegate(picker)
        , m_picker(picker)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!isSeparator(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int y = option.rect.center().y();
        painter->save();
        painter->setPen(VantoGlassTokens::borderSubtle());
        painter->drawLine(option.rect.left() + 8, y, option.rect.right() - 8, y);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A separator takes 9 pixels of height and asks for no width, so it never widens the list.
        return isSeparator(index) ? QSize(0, 9) : QStyledItemDelegate::sizeHint(option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // An entry with a font of its own keeps it; the others take the picker's. The metrics are
        // replaced along with the font, because the option carries both and they must agree.
        if (!index.data(Qt::FontRole).isValid()) {
            option->font = m_picker->font();
            option->fontMetrics = QFontMetrics(option->font);
        }
        // This comes after the base class has filled in the entry's text and direction. Both
        // painting and measuring go through here, so they work on the same text.
        option->text = vantoShownIn(option->direction, option->text);
    }

private:
    // As QComboBox::insertSeparator() marks its line.
    static bool isSeparator(const QModelIndex &index)
    {
        return index.data(Qt::AccessibleDescriptionRole).toString() == u"separator"_s;
    }

    QComboBox *m_picker;
};

} // namespace

QComboBox *popUpPicker(const QString &objectName, QWidget *parent)
{
    auto *picker = new ElidingPicker(parent);
    picker->setObjectName(objectName);
    // Long entries are cut in the closed picker rather than widening the column.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the size policy above, the width asked for is that of 8 characters however long the
    // entries are.
    picker->setMinimumContentsLength(8);
    applyPopUpLook(picker);
    return picker;
}

// Works for a picker made elsewhere as well as for one from popUpPicker, and may be called again:
// the style sheet is simply set anew and the delegate is added only once.
void applyPopUpLook(QComboBox *picker)
{
    const auto rgba = [](const QColor &c) {
        return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    // The arguments fill the places by number, not by where they stand in the text: %5, the focus
    // border, is the last argument although it appears before %4, the selection. A new colour must
    // keep the two in step.
    picker->setStyleSheet(
        u"QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 3px 8px; }"
        "QComboBox:focus { border-color: %5; }"
        "QComboBox::drop-down { border: none; width: 16px; }"
        "QComboBox QAbstractItemView { background: #1E2A44; color: %2; selection-background-color: %4; }"
        "QComboBox QAbstractItemView::item { padding: 4px 8px; }"_s
            .arg(rgba(VantoGlassTokens::surface2()), rgba(VantoGlassTokens::textPrimary()),
                 rgba(VantoGlassTokens::borderSubtle()), rgba(VantoGlassTokens::surface3()),
                 rgba(VantoGlassTokens::accentCyan())));
    // ShownEntryDelegate has no Q_OBJECT, so qobject_cast cannot be used to recognise it.
    if (!dynamic_cast<ShownEntryDelegate *>(picker->itemDelegate()))
        picker->setItemDelegate(new ShownEntryDelegate(picker));
}

VantoGlassButtonStyle *glassButton(const QString &objectName, const QString &symbol, const QString &title, bool isActive,
                               QWidget *parent)
{
    auto *button = new VantoGlassButtonStyle(title, isActive, parent);
    button->setObjectName(objectName);
    button->setSymbol(symbol);
    return button;
}

VantoSymbolView *symbolView(const QString &objectName, const QString &symbol, int size, const QColor &color,
                            QWidget *parent)
{
    auto *view = new VantoSymbolView(symbol, size, color, parent);
    view->setObjectName(objectName);
    return view;
}

// The colour applies to a symbol view only, and an invalid one leaves the view's colour as it is.
// A button takes just the symbol, and a widget of another kind is left alone.
void setSymbol(QWidget *widget, const QString &symbol, const QColor &color)
{
    if (auto *button = qobject_cast<VantoStyledButton *>(widget)) {
        button->setSymbol(symbol);
    } else if (auto *view = qobject_cast<VantoSymbolView *>(widget)) {
        view->setSymbolName(symbol);
        if (color.isValid())
            view->setColor(color);
    }
}

QWidget *heading(const QString &objectName, const QString &symbol, const QString &title, const QFont &font,
                 const QColor &color, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    QHBoxLayout *layout = StudioWidgets::row(row, 6);
    // The symbol is as large as the title's font is high, so the two match at any text size. The
    // parts are named after the heading, with "Symbol" and "Title" added.
    layout->addWidget(symbolView(objectName + u"Symbol"_s, symbol, QFontMetrics(font).height(), color, row));
    QLabel *text = label(objectName + u"Title"_s, font, color, row);
    text->setText(title);
    text->setWordWrap(true);
    // The stretch gives the title all the width the symbol leaves, which is the width it wraps in.
    layout->addWidget(text, 1);
    return row;
}

void setHeadingColor(QWidget *heading, const QColor &color)
{
    // The search goes through all descendants, so parts added to the heading later are coloured
    // too, symbols by their own colour and the rest by setTextColor.
    for (QWidget *part : heading->findChildren<QWidget *>()) {
        if (auto *view = qobject_cast<VantoSymbolView *>(part))
            view->setColor(color);
        else
            setTextColor(part, color);
    }
}

namespace {

// A segment is a glass button with less room beside its title: segments share one row, and
// their titles are what must fit.
// A segment's title that is too long for its share of the row wraps onto a second line (a
// longer language), and is cut with "…" only below that; the whole title is then its tooltip.
class Segment : public VantoGlassButtonStyle {
public:
    // The height asked for, the painting and the test for a cut title all take their limit from
    // here, so they change together.
    static constexpr int maximumLines = 2;

    Segment(const QString &title, QWidget *parent)
        : VantoGlassButtonStyle(title, false, parent)
    {
        Metrics narrow = metrics();
        narrow.horizontalPadding = 5;
        setMetrics(narrow);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize minimumSizeHint() const override
    {
        // Narrow enough to take a second line, never narrower than the longest word.
        if (!symbol().isEmpty())
            return VantoGlassButtonStyle::minimumSizeHint();
        const QFontMetrics fonts(font());
        int word = 0;
        for (const QString &part : title().split(u' ', Qt::SkipEmptyParts))
            word = qMax(word, fonts.horizontalAdvance(part));
        // The longest word plus the padding of 5 on both sides, but no more than the preferred
        // width: a longest word of 40 gives 50. The word must fit whole because wrappedLines
        // breaks only between words.
        return {qMin(sizeHint().width(), word + 2 * qCeil(metrics().horizontalPadding)), sizeHint().height()};
    }
    bool hasHeightForWidth() const override { return symbol().isEmpty(); }
    int heightForWidth(int width) const override
    {
        // The preferred height already holds one line, so only a second one adds to it; titles
        // needing three or more lines still get the height of two.
        const int lines = qMin(maximumLines, int(wrappedLines(width).size()));
        return sizeHint().height() + (lines - 1) * fontMetrics().lineSpacing();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QStringList lines = wrappedLines(width());
        // One line, a symbol or a busy button is left to the base class; only a title on several
        // lines is drawn below.
        if (lines.size() < 2 || !symbol().isEmpty() || isBusy()) {
            VantoGlassButtonStyle::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        preparePainter(painter);
        if (!isEnabled())
            painter.setOpacity(painter.opacity() * 0.45);
        paintBackground(painter, rect());
        painter.setFont(font());
        painter.setPen(labelColor());
        const int room = width() - 2 * qCeil(metrics().horizontalPadding);
        const int shown = qMin(maximumLines, int(lines.size()));
        const int lineHeight = fontMetrics().lineSpacing();
        int y = (height() - shown * lineHeight) / 2;
        // The last line drawn takes the title from its start to the very end, so elidedText has
        // the overflow to cut. With lines starting at 0, 8 and 15, two are shown and the second
        // draws everything from 8 on. The starts are those of the wrappedLines call at the top of
        // this method.
        for (int index = 0; index < shown; ++index, y += lineHeight) {
            // What does not fit on the last line is cut there.
            const QString line = index + 1 == shown ? title().mid(m_lineStarts.value(index)) : lines.at(index);
            painter.drawText(QRect(qCeil(metrics().horizontalPadding), y, room, lineHeight),
                             Qt::AlignCenter | Qt::TextSingleLine, fontMetrics().elidedText(line.trimmed(), Qt::ElideRight, room));
        }
    }
    bool isTitleCut() const override
    {
        if (!symbol().isEmpty())
            return VantoGlassButtonStyle::isTitleCut();
        // Wrapped whole onto its lines it is not cut; what does not fit on the last one is.
        const QStringList lines = wrappedLines(width());
        const int room = width() - 2 * qCeil(metrics().horizontalPadding);
        // The index is that of the last line shown: 0 for one line, 1 for two. The width is
        // checked too because a single word wider than the room stays on one line and is cut all
        // the same.
        return lines.size() > maximumLines ||
               fontMetrics().horizontalAdvance(title().mid(m_lineStarts.value(qMin<int>(maximumLines, int(lines.size())) - 1)).trimmed()) > room;
    }

private:
    // The title broken at word boundaries into lines that fit the width; the start of each is kept.
    QStringList wrappedLines(int width) const
    {
        const int room = qMax(1, width - 2 * qCeil(metrics().horizontalPadding));
        QTextLayout layout(title(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        QStringList lines;
        // Emptied on each call, so the starts belong to the width measured last.
        m_lineStarts.clear();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            m_lineStarts.append(line.textStart());
            lines.append(title().mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        return lines;
    }

    // Where each line of the last wrapping starts in the title, filled by the const wrappedLines.
    // heightForWidth overwrites it for widths other than the current one, so call
    // wrappedLines(width()) before reading it.
    mutable QList<int> m_lineStarts;
};

} // namespace

SegmentedPicker::SegmentedPicker(const QString &objectName, const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setObjectName(objectName);
    QHBoxLayout *row = StudioWidgets::row(this, 2);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto *segment = new Segment(titles.at(i), this);
        segment->setObjectName(objectName + u"Segment"_s + QString::number(i));
        segment->setCheckable(true);
        // The id is the segment's position from 0, which lets the other methods pass an index
        // straight to the group.
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    // idClicked comes from clicks only, so setCurrentIndex changes the choice without emitting
    // activated.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::activated);
}

void SegmentedPicker::setTitles(const QStringList &titles)
{
    // Renames the segments there are: further titles find no button and are passed over, and with
    // fewer titles the remaining segments keep theirs.
    for (qsizetype i = 0; i < titles.size(); ++i)
        if (auto *segment = qobject_cast<VantoStyledButton *>(m_group->button(int(i))))
            segment->setTitle(titles.at(i));
}

int SegmentedPicker::currentIndex() const
{
    // The group answers -1 when no segment is checked, the state setCurrentIndex leaves for an
    // index without a segment.
    return m_group->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index)
{
    if (QAbstractButton *segment = m_group->button(index)) {
        // The group is exclusive, so checking this one unchecks the one chosen before.
        segment->setChecked(true);
        return;
    }
    // No segment: uncheck all, which an exclusive group does not allow by itself.
    m_group->setExclusive(false);
    for (QAbstractButton *segment : m_group->buttons())
        segment->setChecked(false);
    // Without this, later clicks could leave several segments checked.
    m_group->setExclusive(true);
}

QAbstractButton *SegmentedPicker::segment(int index) const
{
    return m_group->button(index);
}

SteppedSlider::SteppedSlider(const QString &objectName, double minimum, double maximum, double step, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_minimum(minimum)
    , m_step(step)
{
    setObjectName(objectName);
    // The slider counts whole steps from 0, and m_minimum and m_step turn a position into a value.
    // From 0.08 to 0.8 by 0.02 there are 0.72 / 0.02 = 36 steps; rounding keeps a quotient just
    // under 36 from losing the last one. The step must not be zero.
    setRange(0, int(std::lround((maximum - minimum) / step)));
    setSingleStep(1);
    setPageStep(1);
    // Rounded to a billionth, so 0.08 + 36 × 0.02 is stored as 0.8.
    connect(this, &QSlider::valueChanged, this,
            [this](int position) { emit edited(std::round((m_minimum + position * m_step) * 1e9) / 1e9); });
}

void SteppedSlider::showValue(double value)
{
    // Blocks valueChanged while the position is set, so showing a value is not reported through
    // edited as if the user had moved the slider.
    const QSignalBlocker blocker(this);
    // Not a number compares false with both ends and would reach the conversion to int below,
    // which has no defined result for it; the slider shows its lowest position instead.
    if (std::isnan(value)) {
        setValue(minimum());
        return;
    }
    const double position = std::round((value - m_minimum) / m_step);
    // The ends are compared while the position is still a double, so a value far out of range is
    // held at an end before it could overflow an int. With a minimum of 0.08 and a step of 0.02,
    // 0.5 lands on position 21.
    setValue(position <= minimum() ? minimum() : position >= maximum() ? maximum() : int(position));
}

Stepper::Stepper(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    QVBoxLayout *column = StudioWidgets::column(this, 1);
    const struct {
        const char16_t *suffix;
        Qt::ArrowType arrow;
        int direction;
    } arrows[] = {{u"Up", Qt::UpArrow, 1}, {u"Down", Qt::DownArrow, -1}};
    for (const auto &arrow : arrows) {
        auto *button = new QToolButton(this);
        button->setObjectName(objectName + QString::fromUtf16(arrow.suffix));
        button->setArrowType(arrow.arrow);
        button->setAutoRaise(true);
        button->setFixedSize(16, 11);
        setTextColor(button, VantoGlassTokens::textPrimary());
        // The direction is copied into the lambda because the table of arrows is gone once the
        // constructor returns. The stepper keeps no value: it emits 1 for up and -1 for down, and
        // the receiver applies it.
        connect(button, &QAbstractButton::clicked, this, [this, direction = arrow.direction] { emit stepped(direction); });
        column->addWidget(button);
    }
}

ColorWell::ColorWell(const QString &objectName, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ColorWell::setColor(const QColor &color)
{
    // Setting the colour it already has stops here, without a repaint.
    if (!vantoAssign(m_color, color))
        return;
    update();
}

void ColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(VantoGlassTokens::borderStrong(), 1));
    painter.setBrush(VantoGlassTokens::surface2());
    painter.drawRoundedRect(bounds, 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    // The colour is drawn 3 pixels inside the frame, so a rim of glass stays visible around it
    // whatever the colour.
    painter.drawRoundedRect(bounds.adjusted(3, 3, -3, -3), 3, 3);
}

QColor accent() { return VantoProductPalette(VantoProductPalette::deepCobalt).accentColor(); }

VantoCapsuleTag *pillTag(const QString &text, const QColor &color, QWidget *parent)
{
    auto *tag = new VantoCapsuleTag(text, color, VantoCapsuleTag::tag, parent);
    tag->setObjectName(u"pillTag"_s);
    return tag;
}

VantoSymbolView *symbol(const QString &symbolName, qreal pixelSize, const QColor &color, QWidget *parent)
{
    VantoSymbolView *view = symbolView(u"symbol_"_s + symbolName, symbolName, VantoSymbolImage::sizeFor(vantoSystemFont(pixelSize)),
                                       color, parent);
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return view;
}

void setSymbolTitle(VantoStyledButton *button, const QString &symbolName, const QString &title)
{
    button->setSymbol(symbolName);
    button->setTitle(title);
}

void setCaptionWidth(QLabel *caption, int width)
{
    // Captions given the same width line up in a column. The fixed policy stops them from growing
    // with the layout, yet a caption whose own size hint is wider still gets that width.
    caption->setMinimumWidth(width);
    caption->setSizePolicy(QSizePolicy::Fixed, caption->sizePolicy().verticalPolicy());
}

QLineEdit *glassField(const QString &objectName, const QString &placeholder, double cornerRadius,
                      double horizontalPadding, double verticalPadding, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    vantoGlassInputField(field, cornerRadius, horizontalPadding, verticalPadding);
    return field;
}

void showText(QLineEdit *field, const QString &text)
{
    // Setting a field's text moves the cursor to the end and drops the selection and the undo
    // history, so a text that is already there is left alone while the user types.
    if (field->text() != text)
        field->setText(text);
}

void discard(QWidget *widget)
{
    widget->hide();
    // Without its parent the widget is out of the layout and the child list at once, though it
    // still exists. The deletion waits for the event loop, so a widget may be discarded from a
    // handler of its own signal.
    widget->setParent(nullptr);
    widget->deleteLater();
}

void discard(QLayout *layout)
{
    // Taking the first item until none is left empties the layout but keeps it for new contents. A
    // taken item belongs to the caller, hence the delete; its widget is separate and goes through
    // discard.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            discard(widget);
        delete item;
    }
}

void discardChildren(QWidget *widget)
{
    // findChildren returns a list of its own, so removing each child from the parent does not
    // disturb the loop. Only direct children are taken, since deeper ones go with them.
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        discard(child);
}

} // namespace StudioWidgets
