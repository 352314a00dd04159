/*
 * Builds the font picker's list and the texts it shows. choices() starts from the system names,
 * adds the common families the font database knows, and uses shownName() to add the substitute for
 * a stored macOS name. displayName() is the last step, for reading only: its translated text is
 * not a key that the other functions recognise.
 */
#include "Parvel/ViewModel/Editors/LabelFontChoices.h"

#include "ParvelCore/Builder/CloneIconLabels.h"
#include "ParvelCore/Model/IconStyleConfig.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QFontDatabase>
#include <QFontInfo>

using namespace Qt::StringLiterals;

namespace LabelFontChoices {
namespace {

// A short list rather than every family: a desktop holds hundreds, most for one script.
const QStringList &commonFamilies()
{
    static const QStringList families{u"Cantarell"_s,       u"DejaVu Sans"_s,   u"DejaVu Serif"_s,
                                      u"Fira Sans"_s,       u"Inter"_s,         u"Liberation Sans"_s,
                                      u"Liberation Serif"_s, u"Nimbus Sans"_s,  u"Noto Sans"_s,
                                      u"Noto Serif"_s,      u"Open Sans"_s,     u"Roboto"_s,
                                      u"Source Sans 3"_s,   u"Ubuntu"_s};
    return families;
}

// Names older records hold, written for fonts this desktop substitutes.
bool isMacFamilyName(const QString &name)
{
    return name == u"Helvetica Neue Bold"_s || name == u"Avenir Next Heavy"_s;
}

} // namespace

QStringList choices(const QString &stored)
{
    QStringList names = IconStyleConfig::fontChoices();
    // families() lists real families only; hasFamily() would also accept fontconfig aliases.
    const QStringList installed = QFontDatabase::families();
    // Matching ignores letter case, but the spelling appended is the one in commonFamilies(), so
    // the offered name does not vary with how the installed font writes itself.
    for (const QString &family : commonFamilies())
        if (installed.contains(family, Qt::CaseInsensitive))
            names.append(family);
    // Compared after substitution: if the stored macOS name is drawn with a family already listed,
    // nothing is added and the list holds no second entry for it. The last condition keeps other
    // unlisted names out.
    const QString shown = shownName(stored);
    if (!shown.isEmpty() && !names.contains(shown) && isMacFamilyName(stored))
        names.append(shown);
    return names;
}

QString shownName(const QString &stored)
{
    if (!isMacFamilyName(stored))
        return stored;
    // QFontInfo reports the family the font system matched, whereas the QFont itself would return
    // the one requested. The size only serves to build a font to ask about.
    return QFontInfo(CloneIconLabels::resolveLabelFont(stored, 16)).family();
}

QString displayName(const QString &choice, VantoLanguage language)
{
    // The comparisons are against the stored English names, so a system choice added or renamed in
    // IconStyleConfig also needs its branch here; without one it is shown untranslated.
    if (choice == u"System Bold"_s)
        return vantoText(u"System Bold"_s, u"Sistem Kalın"_s, language);
    if (choice == u"System Heavy"_s)
        return vantoText(u"System Heavy"_s, u"Sistem Çok Kalın"_s, language);
    if (choice == u"System Rounded"_s)
        return vantoText(u"System Rounded"_s, u"Sistem Yuvarlak"_s, language);
    if (choice == u"System Monospace"_s)
        return vantoText(u"System Monospace"_s, u"Sistem Eş Aralıklı"_s, language);
    return choice;
}

} // namespace LabelFontChoices
