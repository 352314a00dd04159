#pragma once

#include <QFileDevice>
#include <QString>

#include <stdexcept>

namespace Platform {

// A file or folder that could not be examined, opened, read, written, moved or removed.
class FileError : public std::runtime_error {
public:
    FileError(const QString &path, QFileDevice::FileError code, const QString &reason, int errorNumber = 0);
    // From a QFile that just failed: its path, error code and message.
    static FileError of(const QFileDevice &file, const QString &path);
    // From a system call that just failed with `errorNumber` (errno); the reason is its text.
    static FileError fromErrno(const QString &path, int errorNumber, QFileDevice::FileError code);

    QString path() const { return m_path; }
    // Why, without the path.
    QString reason() const { return m_reason; }
    QFileDevice::FileError code() const { return m_code; }
    // The system's error number, 0 when the error did not come from a system call.
    int errorNumber() const { return m_errorNumber; }
    // Nothing was at the path.
    bool isMissing() const;

private:
    QString m_path;
    QString m_reason;
    QFileDevice::FileError m_code;
    int m_errorNumber = 0;
};

} // namespace Platform
