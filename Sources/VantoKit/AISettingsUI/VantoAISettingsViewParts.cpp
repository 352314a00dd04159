/*
 * Paints and assembles the widgets the settings sections have in common. The label and the button
 * each draw a glass shape over their whole rectangle first, so that text or child widgets appear
 * on top. In the collapsible card a header click only travels out as a signal; setExpanded() then
 * builds or retires the body, adjusts the spacing and redraws the header to match.
 */
#include "VantoKit/AISettingsUI/VantoAISettingsViewParts.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace VantoAISettingsViewParts {

ShapedLabel::ShapedLabel(const QString &text, const QFont &font, const QColor &color, const QColor &fill,
                         const QColor &border, qreal cornerRadius, QMargins padding, QWidget *parent)
    : QLabel(parent)
    , m_fill(fill)
    , m_border(border)
    , m_cornerRadius(cornerRadius)
{
    vantoPlainLabel(this, text, font, color);
    // The padding is made of contents margins, which QLabel counts in its size hint. With the
    // fixed policy the shape therefore stays tight around text plus padding.
    setContentsMargins(padding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShapedLabel::setFill(const QColor &fill)
{
    if (!vantoAssign(m_fill, fill))
        return;
    update();
}

void ShapedLabel::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLabel opens its own, since a widget can have
        // only one active painter at a time. The shape has to come first or it would cover the
        // text.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VantoGlassShape::paint(painter, rect(), m_cornerRadius, m_fill, m_border);
    }
    QLabel::paintEvent(event);
}

VantoCapsuleTag *chip(const QString &text, const QColor &tint, QWidget *parent)
{
    auto *label = new VantoCapsuleTag(text, tint, VantoCapsuleTag::chip, parent);
    label->setObjectName(u"chip"_s);
    return label;
}

PanelButton::PanelButton(qreal cornerRadius, const QColor &fill, const QColor &border, QWidget *parent)
    : QAbstractButton(parent)
    , m_cornerRadius(cornerRadius)
    , m_fill(fill)
    , m_border(border)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Without a layout both hints are the invalid QSize(), which tells a parent layout that there is
// no preference.
QSize PanelButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }
QSize PanelButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

// The base paintEvent is pure virtual, so there is nothing to call. Child widgets paint after
// their parent and so land on the shape.
void PanelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    VantoGlassShape::paint(painter, rect(), m_cornerRadius, m_fill, m_border);
}

// VantoGlassCard::content() is written in full because this class hides it with its own content(),
// which is the built body and null while closed.
DisclosureCard::DisclosureCard(const QString &title, bool expanded, std::function<QWidget *()> build, QWidget *parent)
    : VantoGlassCard(12, 14, new QWidget, parent)
    , m_build(std::move(build))
    , m_column(VantoBoxLayout::column(VantoGlassCard::content(), 0))
{
    m_header = VantoCreditsViewParts::plainRowButton(VantoGlassCard::content());
    m_header->setObjectName(u"disclosureHeader"_s);
    auto *row = VantoBoxLayout::row(m_header, 7);
    m_chevron = new VantoSymbolView(u"chevron.right"_s, 10, VantoGlassTokens::textSecondary(), m_header);
    auto *chevronFrame = VantoBoxLayout::row(nullptr, 0, {1, 0, 1, 0});
    chevronFrame->addWidget(m_chevron);
    row->addLayout(chevronFrame);
    m_title = vantoPlainLabel(new QLabel(m_header), title, vantoSystemFont(12, QFont::DemiBold), VantoGlassTokens::textSecondary());
    m_title->setObjectName(u"disclosureTitle"_s);
    row->addWidget(m_title);
    row->addStretch();
    m_column->addWidget(m_header);
    connect(m_header, &QAbstractButton::clicked, this, &DisclosureCard::toggleRequested);
    // For a closed card this returns early, as flag and body already match, so the header is
    // refreshed separately afterwards.
    setExpanded(expanded);
    refreshHeader();
}

void DisclosureCard::setTitle(const QString &title) { m_title->setText(title); }

QString DisclosureCard::title() const { return m_title->text(); }

void DisclosureCard::setExpanded(bool expanded)
{
    // Returns only if the flag and the presence of a body both match the request. An open card
    // whose body is missing thus builds on another setExpanded(true), while one with a body keeps
    // it, and a builder set meanwhile waits for the next opening.
    if (expanded == m_expanded && (m_content != nullptr) == expanded)
        return;
    m_expanded = expanded;
    VantoCreditsViewParts::retire(m_content);
    // Cleared at once, so content() is null when there is no builder to supply a new body.
    m_content = nullptr;
    if (expanded && m_build) {
        m_content = m_build();
        m_column->addWidget(m_content);
    }
    m_column->setSpacing(expanded ? 12 : 0);
    refreshHeader();
}

void DisclosureCard::refreshHeader()
{
    m_chevron->setSymbolName(m_expanded ? u"chevron.down"_s : u"chevron.right"_s);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, m_expanded ? VantoGlassTokens::textPrimary() : VantoGlassTokens::textSecondary());
    m_title->setPalette(palette);
}

// The card has no parent yet; the caller has to place it.
DisclosureCard *disclosureCard(const QString &title, bool expanded, std::function<QWidget *()> build)
{
    return new DisclosureCard(title, expanded, std::move(build));
}

} // namespace VantoAISettingsViewParts
