/*
 * Small builders and helpers for the credits views: colours, rows, a divider and a place whose
 * content can be swapped. The builders return widgets created under the parent they are given,
 * which then owns them. For swapping, holder() makes the place with its layout, refill() puts the
 * new content in, and retire() removes the old.
 */
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"

#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace VantoCreditsViewParts {

QColor healthColor(VantoCreditsHealthStatus health)
{
    switch (health) {
    case VantoCreditsHealthStatus::healthy:
        return VantoGlassTokens::success();
    case VantoCreditsHealthStatus::warning:
        return VantoGlassTokens::warning();
    case VantoCreditsHealthStatus::critical:
        return VantoGlassTokens::danger();
    case VantoCreditsHealthStatus::disconnected:
        // Leaves the switch for the muted colour below. As there is no default label, a compiler
        // can point out a health value added later without a case.
        break;
    }
    return VantoGlassTokens::textMuted();
}

QString cssColor(const QColor &color, qreal opacity)
{
    // The opacity multiplies the colour's own alpha and does not replace it: alpha 0.5 at opacity
    // 0.5 gives 0.25.
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF() * opacity);
}

QLabel *badge(const QString &text, const QColor &color, QWidget *parent)
{
    return new VantoCapsuleTag(text, color, VantoCapsuleTag::badge, parent);
}

namespace {

class PlainRowButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // paintEvent is pure virtual in QAbstractButton, so even a button that draws nothing must
    // override it.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

QWidget *messageRow(const QString &symbol, const QColor &symbolColor, const QString &message, const QColor &tint,
                    qreal textPixelSize, qreal fillOpacity, qreal borderOpacity, QWidget *parent)
{
    // At border opacity 0 an invalid colour is passed in place of a transparent tint, and the row
    // gets 8 pixels of vertical padding instead of 6.
    auto *row = new VantoGlassSurface(8, withOpacity(tint, fillOpacity),
                                      borderOpacity > 0 ? withOpacity(tint, borderOpacity) : QColor(), parent);
    const int vertical = borderOpacity > 0 ? 6 : 8;
    auto *layout = VantoBoxLayout::row(row, 6, {8, vertical, 8, vertical});
    // The stretch under the symbol keeps it at the top, beside the first line, when the message
    // wraps.
    auto *column = VantoBoxLayout::column(nullptr, 0, {0, 1, 0, 0});
    column->addWidget(new VantoSymbolView(symbol, 11, symbolColor, row));
    column->addStretch();
    layout->addLayout(column);
    QLabel *text = vantoPlainLabel(new QLabel(row), message, vantoSystemFont(textPixelSize), VantoGlassTokens::textPrimary());
    text->setObjectName(u"message"_s);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(text, 1);
    return row;
}

QAbstractButton *plainRowButton(QWidget *parent)
{
    auto *button = new PlainRowButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void retire(QWidget *content)
{
    if (!content)
        return;
    content->hide();
    // Deletion waits for the event loop, so the widget is detached now; otherwise refill() would
    // still find it among the holder's children.
    content->setParent(nullptr);
    content->deleteLater();
}

QWidget *holder(QWidget *parent)
{
    auto *place = new QWidget(parent);
    VantoBoxLayout::column(place, 0);
    return place;
}

// The holder must have a layout, as one from holder() does. The content must not already be its
// child: the loop would retire it with the former content, and it would be deleted after being
// added. Null content empties the holder and hides it, so it takes no room in the layout around
// it.
void refill(QWidget *holder, QWidget *content)
{
    for (QWidget *former : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        retire(former);
    if (content) {
        content->setParent(holder);
        holder->layout()->addWidget(content);
    }
    holder->setVisible(content != nullptr);
}

QWidget *divider(QWidget *parent)
{
    auto *line = new VantoGlassSurface(0, VantoGlassTokens::borderSubtle(), QColor(), parent);
    line->setFixedHeight(1);
    return line;
}

} // namespace VantoCreditsViewParts
