/*
 * Turns an errno value or a QFile's error state into one exception type carrying path, reason and
 * code.
 */
#include "Platform/Files/FileError.h"

#include <cerrno>
#include <cstring>

namespace Platform {

// Both arguments are filled in during one pass, so a "%2" inside the path stays as it is.
FileError::FileError(const QString &path, QFileDevice::FileError code, const QString &reason, int errorNumber)
    : std::runtime_error(QStringLiteral("%1: %2").arg(path, reason).toStdString())
    , m_path(path)
    , m_reason(reason)
    , m_code(code)
    , m_errorNumber(errorNumber)
{
}

FileError FileError::fromErrno(const QString &path, int errorNumber, QFileDevice::FileError code)
{
    return FileError(path, code, QString::fromLocal8Bit(std::strerror(errorNumber)), errorNumber);
}

bool FileError::isMissing() const
{
    return m_errorNumber == ENOENT;
}

FileError FileError::of(const QFileDevice &file, const QString &path)
{
    // No errno is passed, so isMissing() is false for these errors.
    return FileError(path, file.error(), file.errorString());
}

} // namespace Platform
