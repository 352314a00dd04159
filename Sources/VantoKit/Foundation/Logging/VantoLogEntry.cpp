#include "VantoKit/Foundation/Logging/VantoLogEntry.h"

namespace {

QString required(const Json::Reader &reader, QStringView key)
{
    if (!reader.has(key))
        throw Json::DecodeError(QStringLiteral("log entry without \"%1\"").arg(key));
    return reader.string(key);
}

} // namespace

VantoLogEntry VantoLogEntry::fromJson(const Json::Reader &reader)
{
    VantoLogEntry entry;
    entry.id = required(reader, u"id");
    entry.timestamp = required(reader, u"timestamp");
    if (!reader.has(u"level"))
        throw Json::DecodeError(QStringLiteral("log entry without \"level\""));
    entry.level = reader.enumeration(u"level", VantoLogLevel::info, vantoLogLevelNames);
    entry.category = required(reader, u"category");
    entry.message = required(reader, u"message");
    entry.version = required(reader, u"version");
    entry.build = required(reader, u"build");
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
