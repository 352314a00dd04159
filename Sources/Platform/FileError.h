#pragma once

#include <QFileDevice>
#include <QString>

#include <stdexcept>

namespace Platform {

// A file that could not be examined, opened, read or positioned.
class FileError : public std::runtime_error {
public:
    FileError(const QString &path, QFileDevice::FileError code, const QString &reason);
    // From a QFile that just failed: its path, error code and message.
    static FileError of(const QFileDevice &file, const QString &path);

    QString path() const { return m_path; }
    QFileDevice::FileError code() const { return m_code; }

private:
    QString m_path;
    QFileDevice::FileError m_code;
};

} // namespace Platform
