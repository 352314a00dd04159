/*
 * Builds a glass surface and puts its content in a column layout whose margins are the padding.
 */
#include "VantoKit/Chrome/VantoGlassCard.h"

#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"

#include <QVBoxLayout>

VantoGlassCard::VantoGlassCard(qreal padding, qreal cornerRadius, QWidget *content, QWidget *parent)
    : VantoGlassSurface(cornerRadius, VantoGlassTokens::surface1(), VantoGlassTokens::borderSubtle(), parent)
    , m_content(content)
{
    // Layout margins are whole pixels, so 10.5 becomes 11.
    const int margin = qRound(padding);
    auto *layout = VantoBoxLayout::column(this, 0, {margin, margin, margin, margin});
    // A card without content stays an empty surface.
    if (content)
        layout->addWidget(content);
}
