/*
 * Turns the agent's tool definitions, step records and chat messages into JSON, and the last two
 * back again. One key list per record type serves both directions: toJson walks it with a writer
 * and fromJson with a reader, so the key names cannot drift apart. A message's steps stand outside
 * its list and are handled separately on each side.
 */
#include "VantoKit/AI/VantoAgentMessages.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

// Used for the "role" key as well as by rawValue and roleFromRawValue. The 2 is the number of
// rows, so a new role needs a row and a larger count.
const Json::EnumNames<VantoAgentChatMessage::Role, 2> roleNames{{{
    {VantoAgentChatMessage::Role::user, "user"},
    {VantoAgentChatMessage::Role::assistant, "assistant"},
}}};

// Step and message times keep their milliseconds; both date forms are read.
constexpr Json::DatePrecision datePrecision = Json::DatePrecision::FractionalSeconds;

// Generic in `s`, because toJson passes a const record and reading fills a mutable one. A key
// added here also belongs in the separate require list in fromJson.
const auto stepKeys = [](auto &s, auto &&field) {
    field(u"id"_s, s.id);
    field(u"toolName"_s, s.toolName);
    field(u"summary"_s, s.summary);
    field(u"ok"_s, s.ok);
    field(u"timestamp"_s, s.timestamp, datePrecision);
};

// The steps, records read with their own context, follow the list by hand.
const auto messageKeys = [](auto &m, auto &&field) {
    field(u"id"_s, m.id);
    field(u"role"_s, m.role, roleNames);
    field(u"text"_s, m.text);
    field(u"isError"_s, m.isError);
    field(u"timestamp"_s, m.timestamp, datePrecision);
};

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
    return Json::readFields<VantoAgentStepRecord>(reader, stepKeys);
}

QJsonObject VantoAgentStepRecord::toJson() const { return Json::writeFields(*this, stepKeys); }

QString VantoAgentChatMessage::rawValue(Role role) { return roleNames.name(role); }

std::optional<VantoAgentChatMessage::Role> VantoAgentChatMessage::roleFromRawValue(const QString &rawValue)
{
    return roleNames.parse(rawValue);
}

VantoAgentChatMessage VantoAgentChatMessage::fromJson(const QJsonValue &json, const QString &context)
{
    const Json::Reader reader = Json::Reader::of(json, context);
    reader.require({u"id", u"role", u"text", u"steps", u"isError", u"timestamp"});
    VantoAgentChatMessage message = Json::readFields<VantoAgentChatMessage>(reader, messageKeys);
    // readFields leaves the steps empty, as messageKeys does not name them. Each one goes through
    // its own fromJson, which checks the step's required keys.
    message.steps = reader.records<VantoAgentStepRecord>(
        u"steps", [](const Json::Reader &step) { return VantoAgentStepRecord::fromJson(step.object()); });
    return message;
}

QJsonObject VantoAgentChatMessage::toJson() const
{
    Json::Writer writer;
    messageKeys(*this, Json::FieldWriter{writer});
    writer.setList(u"steps"_s, steps, [](const VantoAgentStepRecord &step) { return step.toJson(); });
    return writer.object();
}
