#include "Platform/System/UserDefaults.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/PropertyList.h"

#include <QFileInfo>
#include <QMutex>

namespace Platform {
namespace {

QMutex standardDomainLock;
QString standardDomainName = QStringLiteral("com.tavenmoor.parvel");

// Nothing when the file is missing, is no dictionary, or is no small regular file.
std::optional<QVariantMap> readDomainFile(const QString &path)
{
    try {
        return PropertyList::readDictionary(path);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

} // namespace

UserDefaults::UserDefaults(QString domain)
    : m_domain(std::move(domain))
{
}

UserDefaults UserDefaults::standard()
{
    QMutexLocker locker(&standardDomainLock);
    return UserDefaults(standardDomainName);
}

void UserDefaults::setStandardDomain(const QString &domain)
{
    QMutexLocker locker(&standardDomainLock);
    standardDomainName = domain;
}

QString UserDefaults::filePath() const
{
    // The domain is a file name; keep path separators out of it.
    QString name = m_domain;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return configDirectory() + QStringLiteral("/tavenmoor/defaults/") + name + QStringLiteral(".plist");
}

QVariantMap UserDefaults::dictionary() const
{
    return readDomainFile(filePath()).value_or(QVariantMap());
}

QVariant UserDefaults::value(const QString &key) const
{
    return dictionary().value(key);
}

bool UserDefaults::replaceDictionary(const QVariantMap &values)
{
    const QString path = filePath();
    // A file that exists but does not read as a dictionary is kept aside, not overwritten.
    try {
        if (QFileInfo::exists(path) && !readDomainFile(path))
            moveAsideCorrupt(path);
    } catch (const FileError &) {
        // Left where it is; the write below then fails or replaces it.
    }
    try {
        PropertyList::writeFile(path, values, PropertyList::Format::Xml);
        return true;
    } catch (const FileError &) {
        return false;
    }
}

bool UserDefaults::setValue(const QString &key, const QVariant &value)
{
    QVariantMap values = dictionary();
    values.insert(key, value);
    return replaceDictionary(values);
}

bool UserDefaults::remove(const QString &key)
{
    QVariantMap values = dictionary();
    if (!values.contains(key))
        return true;
    values.remove(key);
    return replaceDictionary(values);
}

} // namespace Platform
