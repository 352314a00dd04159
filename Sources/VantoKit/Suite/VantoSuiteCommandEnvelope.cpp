#include "VantoKit/Suite/VantoSuiteCommandEnvelope.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

QJsonObject VantoSuiteCommandEnvelope::toJson() const
{
    return Json::Writer()
        .set(u"id"_s, id)
        .setDate(u"timestamp"_s, timestamp)
        .set(u"sourceApp"_s, sourceApp.toJson())
        .set(u"targetApp"_s, targetApp.toJson())
        .set(u"kind"_s, kind.toJson())
        .setOptional(u"targetPID"_s, targetPID)
        .setOptional(u"targetName"_s, targetName)
        .setOptional(u"payload"_s, payload)
        .object();
}

QByteArray VantoSuiteCommandEnvelope::encode() const { return Json::encodeCompact(toJson()); }

VantoSuiteCommandEnvelope VantoSuiteCommandEnvelope::fromJson(const QJsonValue &value)
{
    const Json::Reader reader = Json::Reader::of(value, u"envelope"_s);
    reader.require({u"id", u"timestamp", u"sourceApp", u"targetApp", u"kind"});
    return {
        reader.uuid(u"id"),
        reader.date(u"timestamp", {}),
        VantoSuiteApp::fromJson(reader.value(u"sourceApp"), u"sourceApp"_s),
        VantoSuiteApp::fromJson(reader.value(u"targetApp"), u"targetApp"_s),
        VantoSuiteCommandKind::fromJson(reader.value(u"kind"), u"kind"_s),
        reader.optionalInt32(u"targetPID"),
        reader.optionalString(u"targetName"),
        reader.optionalString(u"payload"),
    };
}

VantoSuiteCommandEnvelope VantoSuiteCommandEnvelope::decode(const QByteArray &bytes)
{
    return fromJson(Json::parse(bytes));
}
