/*
 * Turns the block counts of statvfs into bytes, capped at the largest qint64 when the product does
 * not fit.
 */
#include "Platform/Files/VolumeCapacity.h"

#include <QFile>

#include <limits>

#include <sys/statvfs.h>

namespace Platform {
namespace {

qint64 bytes(unsigned long long blocks, unsigned long long blockSize)
{
    unsigned long long product = 0;
    if (__builtin_mul_overflow(blocks, blockSize, &product) || product > static_cast<unsigned long long>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(product);
}

} // namespace

std::optional<VolumeCapacity> volumeCapacity(const QString &path)
{
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // Both counts are in units of f_frsize, not f_bsize: 1000 blocks of 4096 give 4,096,000 bytes.
    return VolumeCapacity{bytes(status.f_blocks, status.f_frsize), bytes(status.f_bavail, status.f_frsize)};
}

} // namespace Platform
