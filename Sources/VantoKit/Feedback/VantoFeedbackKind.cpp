#include "VantoKit/Feedback/VantoFeedbackKind.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <array>

namespace {

struct KindText {
    VantoFeedbackKind::Case kind;
    const char *rawValue;
    const char *symbolName;
    const char16_t *english;
    const char16_t *turkish;
};

constexpr std::array<KindText, 4> kKinds{{
    {VantoFeedbackKind::bug, "bug", "ladybug.fill", u"Bug Report", u"Hata Bildirimi"},
    {VantoFeedbackKind::feature, "feature", "sparkles", u"Feature & Improvement", u"Özellik & İyileştirme"},
    {VantoFeedbackKind::newApp, "new_app", "lightbulb.fill", u"New App Idea", u"Yeni Program Fikri"},
    {VantoFeedbackKind::general, "general", "bubble.left.and.bubble.right.fill", u"General Feedback", u"Genel Görüş"},
}};

const KindText &textOf(VantoFeedbackKind kind) { return kKinds[kind.value()]; }

} // namespace

QList<VantoFeedbackKind> VantoFeedbackKind::allCases()
{
    QList<VantoFeedbackKind> kinds;
    for (const KindText &entry : kKinds)
        kinds.append(entry.kind);
    return kinds;
}

std::optional<VantoFeedbackKind> VantoFeedbackKind::fromRawValue(const QString &rawValue)
{
    for (const KindText &entry : kKinds)
        if (rawValue == QLatin1String(entry.rawValue))
            return entry.kind;
    return std::nullopt;
}

QString VantoFeedbackKind::rawValue() const { return QString::fromLatin1(textOf(*this).rawValue); }

QString VantoFeedbackKind::symbolName() const { return QString::fromLatin1(textOf(*this).symbolName); }

QString VantoFeedbackKind::title(VantoLanguage language) const
{
    const KindText &entry = textOf(*this);
    return vantoText(QString::fromUtf16(entry.english), QString::fromUtf16(entry.turkish), language);
}
