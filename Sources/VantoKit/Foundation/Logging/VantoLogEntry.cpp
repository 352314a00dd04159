#include "VantoKit/Foundation/Logging/VantoLogEntry.h"

using namespace Qt::StringLiterals;

namespace {

const auto logEntryKeys = [](auto &e, auto &&field) {
    field(u"id"_s, e.id);
    field(u"timestamp"_s, e.timestamp);
    field(u"level"_s, e.level, vantoLogLevelNames);
    field(u"category"_s, e.category);
    field(u"message"_s, e.message);
    field(u"version"_s, e.version);
    field(u"build"_s, e.build);
};

} // namespace

VantoLogEntry VantoLogEntry::fromJson(const Json::Reader &reader)
{
    // Every key is required: a line missing one is not this log's.
    reader.require({u"id", u"timestamp", u"level", u"category", u"message", u"version", u"build"});
    return Json::readFields<VantoLogEntry>(reader, logEntryKeys);
}

QJsonObject VantoLogEntry::toJson() const { return Json::writeFields(*this, logEntryKeys); }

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
