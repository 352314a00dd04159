#include "Parvel/Shell/GlassStandIns.h"

#include "Parvel/Shell/ShellWidgets.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace GlassStandIns {
namespace {

class Ground : public QWidget {
public:
    Ground(VantoProductPalette palette, QWidget *parent) : QWidget(parent), m_palette(palette)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VantoGroundStops stops = m_palette.groundStops();
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, stops.topLeft);
        gradient.setColorAt(0.5, stops.middle);
        gradient.setColorAt(1, stops.bottomRight);
        QPainter(this).fillRect(rect(), gradient);
    }

private:
    VantoProductPalette m_palette;
};

class Card : public QWidget {
public:
    Card(qreal padding, qreal radius, QWidget *content, QWidget *parent) : QWidget(parent), m_radius(radius)
    {
        auto *layout = new QHBoxLayout(this);
        const int inset = qRound(padding);
        layout->setContentsMargins(inset, inset, inset, inset);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(VantoGlassTokens::borderSubtle(), 1));
        painter.setBrush(VantoGlassTokens::surface1());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    qreal m_radius;
};

QAbstractButton *styledButton(const QString &title, const QString &style, QWidget *parent)
{
    auto *button = new QPushButton(vantoActionText(title), parent);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    button->setFont(ShellWidgets::font(12, QFont::Medium));
    return button;
}

} // namespace

QWidget *groundBackground(VantoProductPalette palette, QWidget *parent) { return new Ground(palette, parent); }

QWidget *glassCard(qreal padding, qreal cornerRadius, QWidget *content, QWidget *parent)
{
    return new Card(padding, cornerRadius, content, parent);
}

QAbstractButton *glassButton(const QString &title, QWidget *parent)
{
    return styledButton(title,
                        u"QPushButton { background: rgba(255,255,255,26); border: 1px solid rgba(255,255,255,36);"
                        " border-radius: 8px; color: rgba(255,255,255,245); padding: 5px 10px; }"
                        " QPushButton:pressed { background: rgba(255,255,255,41); }"
                        " QPushButton:disabled { color: rgba(255,255,255,110); }"_s,
                        parent);
}

QAbstractButton *primaryButton(const QString &title, QWidget *parent)
{
    return styledButton(title,
                        u"QPushButton { background: rgba(255,255,255,245); border: none; border-radius: 8px;"
                        " color: rgb(16,22,40); padding: 5px 12px; font-weight: 600; }"
                        " QPushButton:pressed { background: rgba(255,255,255,209); }"_s,
                        parent);
}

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
