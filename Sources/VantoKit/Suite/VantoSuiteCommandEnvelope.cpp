#include "VantoKit/Suite/VantoSuiteCommandEnvelope.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

// The apps and the kind, records read with their own context, follow the list by hand.
const auto envelopeKeys = [](auto &e, auto &&field) {
    field(u"id"_s, e.id);
    field(u"timestamp"_s, e.timestamp);
    field(u"targetPID"_s, e.targetPID);
    field(u"targetName"_s, e.targetName);
    field(u"payload"_s, e.payload);
};

} // namespace

QJsonObject VantoSuiteCommandEnvelope::toJson() const
{
    Json::Writer writer;
    envelopeKeys(*this, Json::FieldWriter{writer});
    return writer.set(u"sourceApp"_s, sourceApp.toJson())
        .set(u"targetApp"_s, targetApp.toJson())
        .set(u"kind"_s, kind.toJson())
        .object();
}

QByteArray VantoSuiteCommandEnvelope::encode() const { return Json::encodeCompact(toJson()); }

VantoSuiteCommandEnvelope VantoSuiteCommandEnvelope::fromJson(const QJsonValue &value)
{
    const Json::Reader reader = Json::Reader::of(value, u"envelope"_s);
    reader.require({u"id", u"timestamp", u"sourceApp", u"targetApp", u"kind"});
    const VantoSuiteApp sourceApp = VantoSuiteApp::fromJson(reader.value(u"sourceApp"), u"sourceApp"_s);
    const VantoSuiteApp targetApp = VantoSuiteApp::fromJson(reader.value(u"targetApp"), u"targetApp"_s);
    const VantoSuiteCommandKind kind = VantoSuiteCommandKind::fromJson(reader.value(u"kind"), u"kind"_s);
    return Json::readFields(reader, envelopeKeys, VantoSuiteCommandEnvelope{{}, {}, sourceApp, targetApp, kind});
}

VantoSuiteCommandEnvelope VantoSuiteCommandEnvelope::decode(const QByteArray &bytes)
{
    return fromJson(Json::parse(bytes));
}
