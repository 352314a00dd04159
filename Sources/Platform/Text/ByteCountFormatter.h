#pragma once

#include <QString>

namespace Platform {

// The platform's byte-count texts: file counts step by 1000, memory counts by 1024.
// 0 is "Zero KB", 1 is "1 byte", below one KB "N bytes"; KB without fraction digits, MB
// with one, GB and larger with two, trailing fraction zeros dropped ("1.5 MB", "2.05 GB").
enum class ByteCountStyle { File, Memory };

QString formatByteCount(qint64 bytes, ByteCountStyle style = ByteCountStyle::File);

} // namespace Platform
