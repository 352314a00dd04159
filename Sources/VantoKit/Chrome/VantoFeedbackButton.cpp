/*
 * A glass button that opens the feedback page in the browser, as a labelled pill or a small icon
 * chip. The style given at construction decides the title, font and focus there, and later which
 * painting hooks defer to VantoGlassButtonStyle: the pill uses the base look throughout, while the
 * chip brings its own label colour and background.
 */
#include "VantoKit/Chrome/VantoFeedbackButton.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

using namespace Qt::StringLiterals;

// The title, tooltip and accessible name are resolved once here, in the language passed in. The
// chip gives the base class an empty title, so only its symbol shows.
VantoFeedbackButton::VantoFeedbackButton(const QString &appName, const VantoAppVersion &version, VantoFeedbackKind kind,
                                         VantoLanguage language, VantoFeedbackButtonStyle style,
                                         const std::optional<QString> &baseURL, QWidget *parent)
    : VantoGlassButtonStyle(style == VantoFeedbackButtonStyle::labeledPill ? titleText(language) : QString(), false,
                            parent)
    , m_appName(appName)
    , m_version(version)
    , m_kind(kind)
    , m_language(language)
    , m_style(style)
    , m_baseURL(baseURL)
{
    setObjectName(u"vantoFeedbackButton"_s);
    setToolTip(helpText(language));
    setSymbol(u"bubble.left.and.exclamationmark.bubble.right"_s);
    if (style == VantoFeedbackButtonStyle::compactIcon) {
        setMetrics({6.5, 3, VantoGlassShape::capsule, 0});
        setFont(vantoSystemFont(10, QFont::DemiBold));
        // The chip takes focus neither by Tab nor by click, so pressing it leaves the keyboard
        // focus where it was.
        setFocusPolicy(Qt::NoFocus);
        // With an empty title the chip has no text for a screen reader to announce, so the help
        // text serves as its name.
        setAccessibleName(helpText(language));
    } else {
        setFont(vantoFont(VantoTextStyle::caption, QFont::Medium));
    }
    connect(this, &QAbstractButton::clicked, this, &VantoFeedbackButton::openFeedbackPage);
}

void VantoFeedbackButton::openFeedbackPage() const
{
    // Sends the values stored at construction; an unset base URL is passed on as it is, leaving
    // the choice to the service.
    VantoFeedbackService::openInBrowser(m_appName, m_version, m_kind, m_language, m_baseURL);
}

QString VantoFeedbackButton::titleText(VantoLanguage language)
{
    return vantoText(u"Send Feedback & Ideas"_s, u"Geri Bildirim & Fikir Gönder"_s, language);
}

QString VantoFeedbackButton::helpText(VantoLanguage language)
{
    return vantoText(u"Listening to you — Report a bug or share an idea"_s,
                     u"Sizi dinliyoruz — Hata bildir veya fikir paylaş"_s, language);
}

QColor VantoFeedbackButton::labelColor() const
{
    return m_style == VantoFeedbackButtonStyle::compactIcon ? VantoGlassTokens::textSecondary()
                                                            : VantoGlassButtonStyle::labelColor();
}

void VantoFeedbackButton::paintBackground(QPainter &painter, const QRectF &bounds)
{
    if (m_style == VantoFeedbackButtonStyle::labeledPill) {
        VantoGlassButtonStyle::paintBackground(painter, bounds);
        return;
    }
    // The capsule shape is also named in the chip's metrics in the constructor; change the two
    // together.
    VantoGlassShape::paint(painter, bounds, VantoGlassShape::capsule, VantoGlassTokens::surface2(),
                           VantoGlassTokens::borderSubtle());
}

void VantoFeedbackButton::preparePainter(QPainter &painter)
{
    // The chip has no pressed look of its own.
    if (m_style == VantoFeedbackButtonStyle::labeledPill)
        VantoGlassButtonStyle::preparePainter(painter);
}
