#pragma once

#include "VantoKit/AI/AnySendableValue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What a host and the tool-calling agent exchange: the tools on offer, the calls the model
// asks for, the host's answers, the steps shown to the user and the conversation's bubbles.
// Plain values, safe to copy across threads.

struct VantoAgentToolDefinition {
    QString name;
    QString description;
    // The tool's parameter schema, sent to the model unchanged.
    AnySendableValue::Object parametersJSON;

    // {"type":"function","function":{"name","description","parameters"}} in plain JSON.
    QJsonObject toOpenAIDictionary() const;

    friend bool operator==(const VantoAgentToolDefinition &, const VantoAgentToolDefinition &) = default;
};

struct VantoAgentToolCall {
    // The provider's call id, or a fresh UUID text when it gave none.
    QString id;
    QString name;
    AnySendableValue::Object arguments;

    friend bool operator==(const VantoAgentToolCall &, const VantoAgentToolCall &) = default;
};

struct VantoAgentToolResult {
    bool ok = false;
    QString output;
    // The user must act first: the run ends after this turn's calls and returns `output`.
    bool requiresHumanAction = false;

    friend bool operator==(const VantoAgentToolResult &, const VantoAgentToolResult &) = default;
};

struct VantoAgentStepRecord {
    QUuid id;
    QString toolName;
    // One line about the call, secrets masked.
    QString summary;
    bool ok = false;
    QDateTime timestamp;

    // Every key required; throws Json::DecodeError.
    static VantoAgentStepRecord fromJson(const QJsonValue &json, const QString &context = {});
    QJsonObject toJson() const;

    friend bool operator==(const VantoAgentStepRecord &, const VantoAgentStepRecord &) = default;
};

struct VantoAgentChatMessage {
    enum class Role { user, assistant };
    static QString rawValue(Role role);
    // Exact, case-sensitive.
    static std::optional<Role> roleFromRawValue(const QString &rawValue);

    QUuid id;
    Role role = Role::user;
    QString text;
    QList<VantoAgentStepRecord> steps;
    // Shown as an error; never sent back to the model.
    bool isError = false;
    QDateTime timestamp;

    // Every key required; throws Json::DecodeError.
    static VantoAgentChatMessage fromJson(const QJsonValue &json, const QString &context = {});
    QJsonObject toJson() const;

    friend bool operator==(const VantoAgentChatMessage &, const VantoAgentChatMessage &) = default;
};
