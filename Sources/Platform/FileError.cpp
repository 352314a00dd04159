/*
 * Turns a failed file operation into an exception whose text joins path and reason; of() must run
 * before the file object's error changes.
 */
#include "Platform/FileError.h"

namespace Platform {

FileError::FileError(const QString &path, QFileDevice::FileError code, const QString &reason)
    : std::runtime_error(QStringLiteral("%1: %2").arg(path, reason).toStdString())
    , m_path(path)
    , m_code(code)
{
}

FileError FileError::of(const QFileDevice &file, const QString &path)
{
    return FileError(path, file.error(), file.errorString());
}

} // namespace Platform
