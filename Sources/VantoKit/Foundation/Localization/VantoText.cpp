#include "VantoKit/Foundation/Localization/VantoText.h"

#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

QString vantoText(const QString &en, const QString &tr, const QString &key, VantoLanguage language)
{
    QString text = VantoLocalizationStore::shared().resolve(key, en, tr, language);
    // A right-to-left sentence reads right to left as a whole even where its first word is
    // Latin ("Parvel …", a name): a right-to-left mark opens each of its lines. A text with no
    // right-to-left letter (English where no translation exists, a product name) keeps its own.
    // Its Latin runs (flags, paths, names) read left to right inside it.
    if (!language.isRTL() || !vantoHoldsRightToLeftLetters(text))
        return text;
    text = vantoIsolateLatinRuns(text);
    constexpr QChar mark(0x200F);
    text.replace(u'\n', QStringLiteral("\n") + mark);
    return text.prepend(mark);
}

QString vantoText(const QString &en, const QString &tr, VantoLanguage language)
{
    return vantoText(en, tr, QString(), language);
}
