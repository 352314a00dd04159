#include "VantoKit/Chrome/VantoGlassCard.h"

#include "VantoKit/Chrome/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QPainter>
#include <QVBoxLayout>

VantoGlassCard::VantoGlassCard(qreal padding, qreal cornerRadius, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    const int margin = qRound(padding);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
}

void VantoGlassCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VantoGlassShape::paint(painter, rect(), m_cornerRadius, VantoGlassTokens::surface1(), VantoGlassTokens::borderSubtle());
}
