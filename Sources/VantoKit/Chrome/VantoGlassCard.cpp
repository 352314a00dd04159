#include "VantoKit/Chrome/VantoGlassCard.h"

#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QVBoxLayout>

VantoGlassCard::VantoGlassCard(qreal padding, qreal cornerRadius, QWidget *content, QWidget *parent)
    : VantoGlassSurface(cornerRadius, VantoGlassTokens::surface1(), VantoGlassTokens::borderSubtle(), parent)
    , m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    const int margin = qRound(padding);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
}
