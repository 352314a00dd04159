#include "Parvel/Shell/GlassStandIns.h"

#include "Parvel/Shell/ShellWidgets.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QHash>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace GlassStandIns {

QString symbolGlyph(const QString &symbolName)
{
    static const QHash<QString, QString> glyphs{
        {u"stethoscope"_s, u"⚕"_s},          {u"gearshape.fill"_s, u"⚙"_s},   {u"globe"_s, u"◎"_s},
        {u"plus.square.on.square"_s, u"⊕"_s}, {u"magnifyingglass"_s, u"⌕"_s}, {u"xmark.circle.fill"_s, u"✕"_s},
        {u"square.on.square.fill"_s, u"❐"_s}, {u"app.badge.checkmark.fill"_s, u"▣"_s}, {u"bolt.circle.fill"_s, u"ϟ"_s},
        {u"square.grid.2x2.fill"_s, u"▦"_s},  {u"rectangle.stack.fill"_s, u"≣"_s}, {u"folder.badge.gearshape"_s, u"▤"_s},
        {u"arrow.up.forward.square"_s, u"↗"_s}, {u"square.and.arrow.down"_s, u"↓"_s}, {u"play.fill"_s, u"▶"_s},
        {u"stop.fill"_s, u"■"_s},              {u"stop.circle.fill"_s, u"◼"_s},   {u"plus"_s, u"+"_s},
        {u"macwindow.on.rectangle"_s, u"❏"_s}, {u"square.on.square.dashed"_s, u"⬚"_s},
    };
    return glyphs.value(symbolName);
}

ToastBanner::ToastBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"toastBanner"_s);
    setFont(ShellWidgets::font(12.5, QFont::DemiBold));
}

void ToastBanner::setMessage(const QString &message, bool isError)
{
    m_message = message;
    m_isError = isError;
    updateGeometry();
    update();
}

QSize ToastBanner::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {std::min(metrics.horizontalAdvance(m_message) + 40, 560), metrics.height() + 20};
}

void ToastBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_isError ? VantoGlassTokens::warning() : VantoGlassTokens::borderStrong(), 1));
    painter.setBrush(QColor(20, 24, 40, 235));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(m_isError ? VantoGlassTokens::warning() : VantoGlassTokens::textPrimary());
    const QRect text = rect().adjusted(18, 0, -18, 0);
    painter.drawText(text, Qt::AlignCenter, QFontMetrics(font()).elidedText(m_message, Qt::ElideRight, text.width()));
}

} // namespace GlassStandIns
