/*
 * Gives each model filter category a fixed text, a title in the chosen language and a place in a
 * set order. fromRawValue walks allCases and compares with rawValue, so a category must be known
 * to both to be found again.
 */
#include "VantoKit/AISettings/VantoAIModelFilterCategory.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

namespace VantoAIModelFilterCategories {

// The size is written out: a new category needs an entry and a larger count. Raising only the
// count would leave a zero-valued category in the last place.
std::array<VantoAIModelFilterCategory, 7> allCases()
{
    using C = VantoAIModelFilterCategory;
    return {C::all, C::tavenmoor, C::cloud, C::local, C::installed, C::reasoning, C::vision};
}

QString rawValue(VantoAIModelFilterCategory category)
{
    switch (category) {
    case VantoAIModelFilterCategory::all: return u"all"_s;
    case VantoAIModelFilterCategory::tavenmoor: return u"tavenmoor"_s;
    case VantoAIModelFilterCategory::cloud: return u"cloud"_s;
    case VantoAIModelFilterCategory::local: return u"local"_s;
    case VantoAIModelFilterCategory::installed: return u"installed"_s;
    case VantoAIModelFilterCategory::reasoning: return u"reasoning"_s;
    case VantoAIModelFilterCategory::vision: return u"vision"_s;
    }
    // Reached only by a value outside the enumerators above; without a default, compilers can warn
    // about a forgotten one.
    return {};
}

std::optional<VantoAIModelFilterCategory> fromRawValue(const QString &text)
{
    // The match is exact, so "Cloud" finds nothing.
    for (const VantoAIModelFilterCategory category : allCases())
        if (rawValue(category) == text)
            return category;
    return std::nullopt;
}

QString title(VantoAIModelFilterCategory category, VantoLanguage language)
{
    switch (category) {
    case VantoAIModelFilterCategory::all: return vantoText(u"All"_s, u"Tümü"_s, language);
    // Not translated: this title is the same in every language.
    case VantoAIModelFilterCategory::tavenmoor: return u"Tavenmoor"_s;
    case VantoAIModelFilterCategory::cloud: return vantoText(u"Cloud"_s, u"Bulut"_s, language);
    case VantoAIModelFilterCategory::local: return vantoText(u"Local"_s, u"Yerel"_s, language);
    case VantoAIModelFilterCategory::installed: return vantoText(u"Installed"_s, u"Yüklü"_s, language);
    case VantoAIModelFilterCategory::reasoning: return vantoText(u"Reasoning"_s, u"Akıl Yürütme"_s, language);
    case VantoAIModelFilterCategory::vision: return vantoText(u"Vision"_s, u"Görsel"_s, language);
    }
    return {};
}

} // namespace VantoAIModelFilterCategories
