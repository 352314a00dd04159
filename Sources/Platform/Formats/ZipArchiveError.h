#pragma once

#include <QString>

#include <stdexcept>

namespace Platform {

// A zip archive that could not be read, written or unpacked; the message says why.
class ZipArchiveError : public std::runtime_error {
public:
    explicit ZipArchiveError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace Platform
