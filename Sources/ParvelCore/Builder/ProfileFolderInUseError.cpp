/*
 * Builds the error's message from the folder's path, in the language asked for.
 */
#include "ParvelCore/Builder/ProfileFolderInUseError.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

// m_what is made by localizedDescription, which reads m_path, so m_path has to stay declared
// before m_what in the class: members are initialized in declaration order.
ProfileFolderInUseError::ProfileFolderInUseError(const QString &path)
    : m_path(path)
    , m_what(localizedDescription(VantoLanguage::current()).toUtf8())
{
}

QString ProfileFolderInUseError::localizedDescription(VantoLanguage language) const
{
    return vantoText(u"The folder "_s + m_path +
                         u" already holds other files, or is a link. Choose an empty folder for the clone's profile."_s,
                     u"Klasörde başka dosyalar var ya da klasör bir bağlantı: "_s + m_path +
                         u". Klonun profili için boş bir klasör seçin."_s,
                     language);
}
