/*
 * Makes screen rectangles whose sizes are not negative, and converts them to and from JSON through
 * one key list shared by both directions.
 */
#include "VantoKit/Suite/VantoScreenRect.h"

#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

const auto rectKeys = [](auto &r, auto &&field) {
    field(u"x"_s, r.x);
    field(u"y"_s, r.y);
    field(u"width"_s, r.width);
    field(u"height"_s, r.height);
};

} // namespace

VantoScreenRect VantoScreenRect::make(double x, double y, double width, double height)
{
    // Only the size is bounded: x and y may rightly be negative in global coordinates. A width of
    // -5 becomes 0.
    return {x, y, VantoSuiteRecordCoding::atLeast(width, 0), VantoSuiteRecordCoding::atLeast(height, 0)};
}

QJsonObject VantoScreenRect::toJson() const { return Json::writeFields(*this, rectKeys); }

VantoScreenRect VantoScreenRect::fromJson(const QJsonValue &value, const QString &context)
{
    const Json::Reader r = Json::Reader::of(value, context);
    r.require({u"x", u"y", u"width", u"height"});
    return Json::readFields<VantoScreenRect>(r, rectKeys);
}
