#include "ParvelCore/Model/AppearanceOverride.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

QString title(AppearanceOverride appearance, VantoLanguage language)
{
    switch (appearance) {
    case AppearanceOverride::followSystem: return vantoText(u"Follow System"_s, u"Sisteme Uy"_s, language);
    case AppearanceOverride::light: return vantoText(u"Force Light"_s, u"Açık Mod"_s, language);
    case AppearanceOverride::dark: return vantoText(u"Force Dark"_s, u"Koyu Mod"_s, language);
    }
    return {};
}
