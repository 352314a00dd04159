/*
 * Converts a release log record to and from JSON and picks its texts for a language. One field
 * table, releaseLogKeys, drives both directions, so reading and writing use the same keys. The
 * translated details stay outside that table: fromJson and toJson add them in a separate step.
 * Both localized getters go through the same fallback search.
 */
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"

namespace {

// Tries the language itself, then its fallback parent if it has one, then English, and gives the
// base value when none of them has content. A missing key yields an empty T, so an absent and an
// empty translation are passed over alike. With entries only for "en" and a language "tr" that has
// no parent, "tr" finds nothing and the "en" entry is returned.
template <class T>
T localized(const QMap<QString, T> &entries, const T &base, VantoLanguage language)
{
    QStringList codes{language.rawValue()};
    if (const auto parent = language.fallbackParent())
        codes.append(parent->rawValue());
    codes.append(QStringLiteral("en"));
    for (const QString &code : codes) {
        const T entry = entries.value(code);
        if (!entry.isEmpty())
            return entry;
    }
    return base;
}

// A missing or null key gives an empty map, but a wrong shape throws, and the log reader then
// skips that line. One bad item rejects the whole record: {"en": ["a", 1]} under details_i18n
// fails with an error naming "details_i18n.en".
QMap<QString, QStringList> stringListMap(const Json::Reader &reader, QStringView key)
{
    const QJsonValue value = reader.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        throw Json::DecodeError(QStringLiteral("%1: expected an object of lists").arg(key));
    const QJsonObject object = value.toObject();
    QMap<QString, QStringList> result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto wrongType = [&] {
            return Json::DecodeError(QStringLiteral("%1.%2: expected a list of texts").arg(key, it.key()));
        };
        if (!it.value().isArray())
            throw wrongType();
        QStringList lines;
        for (const QJsonValue &line : it.value().toArray()) {
            if (!line.isString())
                throw wrongType();
            lines.append(line.toString());
        }
        result.insert(it.key(), lines);
    }
    return result;
}

// The translated details (lists by language) are read and written beside the list.
const auto releaseLogKeys = [](auto &r, auto &&field) {
    // Renaming a key here changes reading and writing at once, so logs written with the old key no
    // longer fill that field.
    field(QStringLiteral("timestamp"), r.timestamp);
    field(QStringLiteral("app"), r.app);
    field(QStringLiteral("fromVersion"), r.fromVersion);
    field(QStringLiteral("toVersion"), r.toVersion);
    field(QStringLiteral("fromBuild"), r.fromBuild);
    field(QStringLiteral("toBuild"), r.toBuild);
    field(QStringLiteral("bumpKind"), r.bumpKind);
    field(QStringLiteral("section"), r.section);
    field(QStringLiteral("summary"), r.summary);
    field(QStringLiteral("details"), r.details);
    field(QStringLiteral("summary_i18n"), r.summaryI18n);
    field(QStringLiteral("gitCommit"), r.gitCommit);
};

} // namespace

QString VantoReleaseLogRecord::id() const
{
    // Timestamp "T", app "kit", version "1.2" and build 7 give "T-kit-1.2-7". Records that agree
    // in these four share an id, whatever their other fields hold.
    return timestamp + QLatin1Char('-') + app + QLatin1Char('-') + toVersion + QLatin1Char('-') +
           QString::number(toBuild);
}

// Relies on the timestamp starting with a ten-character date such as YYYY-MM-DD; a shorter text
// comes back whole.
QString VantoReleaseLogRecord::shortDate() const { return timestamp.left(10); }

QString VantoReleaseLogRecord::localizedSummary(VantoLanguage language) const
{
    return localized(summaryI18n, summary, language);
}

QStringList VantoReleaseLogRecord::localizedDetails(VantoLanguage language) const
{
    return localized(detailsI18n, details, language);
}

VantoReleaseLogRecord VantoReleaseLogRecord::fromJson(const Json::Reader &reader)
{
    VantoReleaseLogRecord record = Json::readFields<VantoReleaseLogRecord>(reader, releaseLogKeys);
    record.detailsI18n = stringListMap(reader, u"details_i18n");
    return record;
}

QJsonObject VantoReleaseLogRecord::toJson() const
{
    // Written even without any translated lists, as an empty object, which stringListMap reads
    // back as an empty map.
    QJsonObject detailLists;
    for (auto it = detailsI18n.begin(); it != detailsI18n.end(); ++it)
        detailLists.insert(it.key(), QJsonArray::fromStringList(it.value()));
    QJsonObject object = Json::writeFields(*this, releaseLogKeys);
    object.insert(QStringLiteral("details_i18n"), detailLists);
    return object;
}
