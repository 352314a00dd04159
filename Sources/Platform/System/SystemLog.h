#pragma once

#include <QByteArray>
#include <QString>

// The system log, through syslog(3). Records of one handle carry its subsystem as their
// identifier (for example "com.tavenmoor.parvel"), so journalctl -t can pick them out.
namespace Platform {

class SystemLog {
public:
    enum class Type { Debug, Info, Error };

    explicit SystemLog(const QString &subsystem);
    QString subsystem() const { return QString::fromUtf8(m_identifier); }
    void write(Type type, const QString &message) const;

private:
    QByteArray m_identifier;
};

} // namespace Platform
