#include "VantoKit/AI/VantoAgentMessages.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

const Json::EnumNames<VantoAgentChatMessage::Role, 2> roleNames{{{
    {VantoAgentChatMessage::Role::user, "user"},
    {VantoAgentChatMessage::Role::assistant, "assistant"},
}}};

// Step and message times keep their milliseconds; both date forms are read.
constexpr Json::DatePrecision datePrecision = Json::DatePrecision::FractionalSeconds;

} // namespace

QJsonObject VantoAgentToolDefinition::toOpenAIDictionary() const
{
    return {{u"type"_s, u"function"_s},
            {u"function"_s, QJsonObject{{u"name"_s, name},
                                        {u"description"_s, description},
                                        {u"parameters"_s, AnySendableValue::objectToFoundation(parametersJSON)}}}};
}

VantoAgentStepRecord VantoAgentStepRecord::fromJson(const QJsonValue &json, const QString &context)
{
    const Json::Reader reader = Json::Reader::of(json, context);
    reader.require({u"id", u"toolName", u"summary", u"ok", u"timestamp"});
    return {reader.uuid(u"id"), reader.string(u"toolName"), reader.string(u"summary"), reader.boolean(u"ok"),
            reader.date(u"timestamp", {}, datePrecision)};
}

QJsonObject VantoAgentStepRecord::toJson() const
{
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"toolName"_s, toolName)
        .set(u"summary"_s, summary)
        .set(u"ok"_s, ok)
        .setDate(u"timestamp"_s, timestamp, datePrecision)
        .object();
}

QString VantoAgentChatMessage::rawValue(Role role) { return roleNames.name(role); }

std::optional<VantoAgentChatMessage::Role> VantoAgentChatMessage::roleFromRawValue(const QString &rawValue)
{
    return roleNames.parse(rawValue);
}

VantoAgentChatMessage VantoAgentChatMessage::fromJson(const QJsonValue &json, const QString &context)
{
    const Json::Reader reader = Json::Reader::of(json, context);
    reader.require({u"id", u"role", u"text", u"steps", u"isError", u"timestamp"});
    return {reader.uuid(u"id"),
            reader.enumeration(u"role", Role::user, roleNames),
            reader.string(u"text"),
            reader.records<VantoAgentStepRecord>(u"steps",
                                                 [](const Json::Reader &step) {
                                                     return VantoAgentStepRecord::fromJson(step.object());
                                                 }),
            reader.boolean(u"isError"),
            reader.date(u"timestamp", {}, datePrecision)};
}

QJsonObject VantoAgentChatMessage::toJson() const
{
    return Json::Writer()
        .set(u"id"_s, id)
        .setEnum(u"role"_s, role, roleNames)
        .set(u"text"_s, text)
        .setList(u"steps"_s, steps, [](const VantoAgentStepRecord &step) { return step.toJson(); })
        .set(u"isError"_s, isError)
        .setDate(u"timestamp"_s, timestamp, datePrecision)
        .object();
}
