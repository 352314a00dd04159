#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <initializer_list>
#include <optional>

// What the suite's live-status records share: compact JSON that no number without a finite
// value may enter, and the arithmetic of their clamps and sums. The files lie in a folder any
// process of the user may write, so their figures are not trusted to be sane.
namespace VantoSuiteRecordCoding {

// Nothing when a number in the object is not finite.
std::optional<QByteArray> encode(const QJsonObject &object);

// Within [low, high]; not a number reads as low.
double clamp(double value, double low, double high);
// At least low; not a number reads as low.
double atLeast(double value, double low);
// The sum, held at the ends of the 64-bit range instead of wrapping around.
qint64 saturatingSum(std::initializer_list<qint64> values);

} // namespace VantoSuiteRecordCoding
