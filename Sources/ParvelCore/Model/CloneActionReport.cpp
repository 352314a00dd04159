/*
 * Turns the time a long operation took into a short text for its report.
 */
#include "ParvelCore/Model/CloneActionReport.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString CloneActionReport::durationFormatted(const QDateTime &now) const
{
    // Once finishedAt is set, `now` no longer matters and the figure stands still.
    const QDateTime end = finishedAt.value_or(now);
    return formatDuration(double(startedAt.msecsTo(end)) / 1000.0);
}

QString CloneActionReport::formatDuration(double seconds)
{
    // A clock set back during the operation can make the difference negative.
    if (std::isnan(seconds) || seconds < 0)
        seconds = 0;
    // 0.25 gives "250 ms" and 12.34 gives "12.3 s"; rounding can still show "1000 ms" for 0.9996.
    if (seconds < 1)
        return QString::number(std::llround(seconds * 1000)) + u" ms"_s;
    return QString::number(seconds, 'f', 1) + u" s"_s;
}
