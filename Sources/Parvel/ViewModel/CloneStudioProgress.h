#pragma once

#include <QString>

// How far the long engine call on show has come: step `step` of `count`, doing `label`.
struct CloneStudioProgress {
    int step = 0;
    int count = 0;
    QString label;

    bool operator==(const CloneStudioProgress &) const = default;
};
