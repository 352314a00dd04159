#include "VantoKit/Foundation/Localization/VantoText.h"

// First cut: English and Turkish only. The localization store with language packs replaces
// the fallback branch.
QString vantoText(const QString &en, const QString &tr, const QString &key, VantoLanguage language)
{
    Q_UNUSED(key);
    if (language == VantoLanguage::tr)
        return tr.isEmpty() ? en : tr;
    return en;
}

QString vantoText(const QString &en, const QString &tr, VantoLanguage language)
{
    return vantoText(en, tr, QString(), language);
}
