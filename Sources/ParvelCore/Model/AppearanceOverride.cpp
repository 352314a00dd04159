/*
 * Supplies the interface texts for the appearance choice in English and Turkish: a short title for
 * each value, and a longer note on what forcing light or dark does on Linux.
 */
#include "ParvelCore/Model/AppearanceOverride.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

QString title(AppearanceOverride appearance, VantoLanguage language)
{
    // Without a default label, compilers can warn when a new appearance is added and has no text
    // here.
    switch (appearance) {
    case AppearanceOverride::followSystem: return vantoText(u"Follow System"_s, u"Sisteme Uy"_s, language);
    case AppearanceOverride::light: return vantoText(u"Force Light"_s, u"Açık Mod"_s, language);
    case AppearanceOverride::dark: return vantoText(u"Force Dark"_s, u"Koyu Mod"_s, language);
    }
    // Reached only by a value outside the enumerators, which gets an empty title.
    return {};
}

// The two notes differ because the means differ: dark has a GTK theme and a Chromium switch, light
// has the theme alone. They describe launch behaviour set elsewhere, so a change there needs a
// change in both languages here.
QString linuxEffect(AppearanceOverride appearance, VantoLanguage language)
{
    switch (appearance) {
    case AppearanceOverride::dark:
        return vantoText(u"Sets the dark GTK theme (GTK_THEME), which GTK and Electron programs and Firefox follow, and "
                         "gives Chromium --force-dark-mode. A program drawn without GTK keeps its own look."_s,
                         u"Koyu GTK temasını (GTK_THEME) ayarlar; GTK ve Electron programları ile Firefox ona uyar, "
                         "Chromium'a --force-dark-mode verilir. GTK kullanmayan bir program kendi görünümünü korur."_s,
                         language);
    case AppearanceOverride::light:
        return vantoText(u"Sets the light GTK theme (GTK_THEME), which GTK and Electron programs and Firefox follow; "
                         "Chromium has no light switch. A program drawn without GTK keeps its own look."_s,
                         u"Açık GTK temasını (GTK_THEME) ayarlar; GTK ve Electron programları ile Firefox ona uyar, "
                         "Chromium'un açık tema anahtarı yoktur. GTK kullanmayan bir program kendi görünümünü korur."_s,
                         language);
    // Leaves the switch for the empty text below, by which a caller can tell that there is no note
    // to show.
    case AppearanceOverride::followSystem:
        break;
    }
    return {};
}
