#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Stand-in for the platform's defaults domains: one property-list file per domain,
// $XDG_CONFIG_HOME/tavenmoor/defaults/<domain>.plist. Every read goes to the file, so
// several processes see each other's writes; every write replaces the file atomically.
namespace Platform {

class UserDefaults {
public:
    explicit UserDefaults(QString domain);

    // The program's own domain ("com.tavenmoor.parvel" unless the program names another).
    static UserDefaults standard();
    static void setStandardDomain(const QString &domain);

    QString domain() const { return m_domain; }
    QString filePath() const;

    // Invalid QVariant when the key is missing or the file unreadable.
    QVariant value(const QString &key) const;
    QVariantMap dictionary() const;
    // Return false when the file could not be written.
    bool setValue(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    bool replaceDictionary(const QVariantMap &values);

private:
    QString m_domain;
};

} // namespace Platform
