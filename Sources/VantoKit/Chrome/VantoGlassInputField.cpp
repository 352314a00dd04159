#include "VantoKit/Chrome/VantoGlassInputField.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

// Paints the field's glass shape before the field paints its text over it.
class GlassFieldBackground : public QObject {
public:
    GlassFieldBackground(QLineEdit *field, qreal cornerRadius)
        : QObject(field)
        , m_cornerRadius(cornerRadius)
    {
        setObjectName(QStringLiteral("vantoGlassInputFieldBackground"));
    }

    qreal m_cornerRadius;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *field = static_cast<QWidget *>(watched);
            QPainter painter(field);
            VantoGlassShape::paint(painter, field->rect(), m_cornerRadius, VantoGlassTokens::surface2(),
                                   VantoGlassTokens::borderSubtle());
        }
        return false;
    }
};

} // namespace

void vantoGlassInputField(QLineEdit *field, double cornerRadius, double horizontalPadding, double verticalPadding)
{
    if (!field)
        return;
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setFont(vantoSystemFont(12.5));
    // A style sheet of its own: under an ancestor's style sheet the field would otherwise be
    // painted with the application's base colour (a white bar, white text on it).
    const QColor text = VantoGlassTokens::textPrimary();
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: rgba(%1, %2, %3, %4); }")
                             .arg(text.red())
                             .arg(text.green())
                             .arg(text.blue())
                             .arg(text.alpha()));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, VantoGlassTokens::textPrimary());
    palette.setColor(QPalette::PlaceholderText, VantoGlassTokens::textMuted());
    field->setPalette(palette);
    const int horizontal = qRound(horizontalPadding);
    const int vertical = qRound(verticalPadding);
    field->setTextMargins(horizontal, vertical, horizontal, vertical);
    // A second call restyles the field instead of stacking a second background.
    const QString name = QStringLiteral("vantoGlassInputFieldBackground");
    if (auto *background = dynamic_cast<GlassFieldBackground *>(field->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))) {
        background->m_cornerRadius = cornerRadius;
    } else {
        field->installEventFilter(new GlassFieldBackground(field, cornerRadius));
    }
    field->update();
}
