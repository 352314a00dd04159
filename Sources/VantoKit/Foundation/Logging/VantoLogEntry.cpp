#include "VantoKit/Foundation/Logging/VantoLogEntry.h"

namespace {

QString requiredText(const Json::Reader &reader, QStringView key)
{
    if (!reader.has(key))
        throw Json::DecodeError(QStringLiteral("log entry without \"%1\"").arg(key));
    return reader.string(key);
}

} // namespace

VantoLogEntry VantoLogEntry::fromJson(const Json::Reader &reader)
{
    VantoLogEntry entry;
    entry.id = requiredText(reader, u"id");
    entry.timestamp = requiredText(reader, u"timestamp");
    if (!reader.has(u"level"))
        throw Json::DecodeError(QStringLiteral("log entry without \"level\""));
    entry.level = reader.enumeration(u"level", VantoLogLevel::info, vantoLogLevelNames);
    entry.category = requiredText(reader, u"category");
    entry.message = requiredText(reader, u"message");
    entry.version = requiredText(reader, u"version");
    entry.build = requiredText(reader, u"build");
    return entry;
}

QJsonObject VantoLogEntry::toJson() const
{
    return Json::Writer()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("timestamp"), timestamp)
        .setEnum(QStringLiteral("level"), level, vantoLogLevelNames)
        .set(QStringLiteral("category"), category)
        .set(QStringLiteral("message"), message)
        .set(QStringLiteral("version"), version)
        .set(QStringLiteral("build"), build)
        .object();
}

QByteArray VantoLogEntry::encodedLine() const
{
    // "/" only ever occurs inside JSON strings, so escaping every one is safe.
    return Json::encodeCompact(toJson()).replace("/", "\\/");
}

QString VantoLogEntry::plainTextLine() const
{
    return QLatin1Char('[') + timestamp + QStringLiteral("] [") + vantoLogLevelLabel(level) + QStringLiteral("] [v") +
           version + QLatin1Char('#') + build + QStringLiteral("] [") + category + QStringLiteral("] ") + message;
}
