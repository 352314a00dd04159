#include "VantoKit/Suite/VantoScreenRect.h"

#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

VantoScreenRect VantoScreenRect::make(double x, double y, double width, double height)
{
    return {x, y, VantoSuiteRecordCoding::atLeast(width, 0), VantoSuiteRecordCoding::atLeast(height, 0)};
}

QJsonObject VantoScreenRect::toJson() const
{
    return Json::Writer().set(u"x"_s, x).set(u"y"_s, y).set(u"width"_s, width).set(u"height"_s, height).object();
}

VantoScreenRect VantoScreenRect::fromJson(const QJsonValue &value, const QString &context)
{
    const Json::Reader r = Json::Reader::of(value, context);
    r.require({u"x", u"y", u"width", u"height"});
    return {r.number(u"x"), r.number(u"y"), r.number(u"width"), r.number(u"height")};
}
