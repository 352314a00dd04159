#pragma once

#include <QString>

// How far the long engine call on show has come: step `step` of `count`, doing `label`; and
// while it copies, packs or unpacks, `bytesDone` of `bytesTotal` (both 0 before any copy).
struct CloneStudioProgress {
    int step = 0;
    int count = 0;
    QString label;
    quint64 bytesDone = 0;
    quint64 bytesTotal = 0;

    bool operator==(const CloneStudioProgress &) const = default;
};
