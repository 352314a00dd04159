/*
 * Guards the numbers of the suite's records: encoding is refused when a non-finite number lies at
 * any depth of the object, and the helpers turn not-a-number and overflow into bounds.
 */
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

#include <QJsonArray>

#include <QtNumeric>

#include <cmath>
#include <limits>

namespace VantoSuiteRecordCoding {
namespace {

bool allFinite(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            if (!allFinite(item))
                return false;
    } else if (value.isObject()) {
        // Held by name so that begin and end belong to the same object.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!allFinite(it.value()))
                return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> encode(const QJsonObject &object)
{
    if (!allFinite(object))
        return std::nullopt;
    return Json::encodeCompact(object);
}

double clamp(double value, double low, double high)
{
    if (std::isnan(value))
        return low;
    return std::fmin(std::fmax(value, low), high);
}

double atLeast(double value, double low) { return std::isnan(value) ? low : std::fmax(value, low); }

qint64 saturatingSum(std::initializer_list<qint64> values)
{
    qint64 sum = 0;
    // The sum is pinned after each addition, not at the end, so the order counts: the 64-bit
    // maximum, then 1, then -1 gives the maximum less 1.
    for (const qint64 value : values)
        if (qAddOverflow(sum, value, &sum))
            sum = value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace VantoSuiteRecordCoding
