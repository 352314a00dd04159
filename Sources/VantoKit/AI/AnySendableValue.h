#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

// A JSON-like value that hosts and the agent hand each other: a text, a number (integers
// included), a boolean, a list, a text-keyed map or null. A plain value, safe to copy across
// threads.
class AnySendableValue {
public:
    using Array = QList<AnySendableValue>;
    using Object = QMap<QString, AnySendableValue>;
    // `boolean` is the case the JSON form names "bool".
    enum class Kind { string, number, boolean, array, object, null };

    AnySendableValue() = default;    // null
    static AnySendableValue ofString(QString text);
    static AnySendableValue ofNumber(double number);
    static AnySendableValue ofBool(bool value);
    static AnySendableValue ofArray(Array items);
    static AnySendableValue ofObject(Object members);
    static AnySendableValue null() { return {}; }

    Kind kind() const { return m_kind; }
    // The payload of the matching case; nothing (or empty) for any other.
    std::optional<double> numberPayload() const;
    const Array &arrayItems() const { return m_array; }
    const Object &objectMembers() const { return m_object; }

    // Texts as they are, booleans as "true"/"false", whole numbers without a fraction, other
    // numbers in their shortest round-trip form; nothing for lists, maps and null.
    std::optional<QString> stringValue() const;
    // A text is true when, lower-cased, it is "true", "1" or "yes", else false.
    std::optional<bool> boolValue() const;
    // Numbers truncated toward zero; texts of a sign and decimal digits only; nothing outside
    // the 64-bit range.
    std::optional<qint64> intValue() const;

    // Plain JSON, as a serializer writes it (the form tool schemas travel in).
    QJsonValue toFoundation() const;
    static AnySendableValue fromFoundation(const QJsonValue &value);
    // Texts, booleans, numbers, lists and maps; anything else (dates, bytes, invalid) is null.
    static AnySendableValue fromFoundation(const QVariant &value);
    static Object objectFromFoundation(const QJsonObject &object);
    static QJsonObject objectToFoundation(const Object &members);

    // The case-keyed form: {"<case>":{"_0":<payload>}}, {"null":{}} for null.
    QJsonValue toJson() const;
    // Throws Json::DecodeError.
    static AnySendableValue fromJson(const QJsonValue &json, const QString &context = {});

    // Same case and equal payloads (so NaN never equals itself).
    friend bool operator==(const AnySendableValue &a, const AnySendableValue &b);

private:
    explicit AnySendableValue(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::null;
    QString m_string;
    double m_number = 0;
    bool m_bool = false;
    Array m_array;
    Object m_object;
};
