#include "VantoKit/Foundation/Localization/VantoText.h"

#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"

QString vantoText(const QString &en, const QString &tr, const QString &key, VantoLanguage language)
{
    return VantoLocalizationStore::shared().resolve(key, en, tr, language);
}

QString vantoText(const QString &en, const QString &tr, VantoLanguage language)
{
    return vantoText(en, tr, QString(), language);
}
