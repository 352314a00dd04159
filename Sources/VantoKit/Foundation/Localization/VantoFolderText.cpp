/*
 * Composes the sentence shown when a folder cannot be opened, putting the path in native
 * separators into an English and a Turkish wording before vantoText() chooses by language.
 */
#include "VantoKit/Foundation/Localization/VantoFolderText.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString vantoFolderNotOpenedText(const QString &folder, VantoLanguage language)
{
    const QString shown = QDir::toNativeSeparators(folder);
    return vantoText(u"Nothing on this desktop can open the folder “"_s + shown + u"”."_s,
                     u"Bu masaüstünde “"_s + shown + u"” klasörünü açabilecek bir uygulama yok."_s, language);
}
