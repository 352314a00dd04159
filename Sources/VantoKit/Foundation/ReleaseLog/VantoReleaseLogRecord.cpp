#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogRecord.h"

namespace {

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

} // namespace

QString VantoReleaseLogRecord::id() const
{
    return timestamp + QLatin1Char('-') + app + QLatin1Char('-') + toVersion + QLatin1Char('-') +
           QString::number(toBuild);
}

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
    VantoReleaseLogRecord record;
    record.timestamp = reader.string(u"timestamp", record.timestamp);
    record.app = reader.string(u"app", record.app);
    record.fromVersion = reader.string(u"fromVersion", record.fromVersion);
    record.toVersion = reader.string(u"toVersion", record.toVersion);
    record.fromBuild = reader.integer(u"fromBuild", record.fromBuild);
    record.toBuild = reader.integer(u"toBuild", record.toBuild);
    record.bumpKind = reader.string(u"bumpKind", record.bumpKind);
    record.section = reader.string(u"section", record.section);
    record.summary = reader.string(u"summary", record.summary);
    record.details = reader.stringList(u"details");
    record.summaryI18n = reader.stringMap(u"summary_i18n");
    record.detailsI18n = stringListMap(reader, u"details_i18n");
    record.gitCommit = reader.string(u"gitCommit", record.gitCommit);
    return record;
}

QJsonObject VantoReleaseLogRecord::toJson() const
{
    QJsonObject summaries;
    for (auto it = summaryI18n.begin(); it != summaryI18n.end(); ++it)
        summaries.insert(it.key(), it.value());
    QJsonObject detailLists;
    for (auto it = detailsI18n.begin(); it != detailsI18n.end(); ++it)
        detailLists.insert(it.key(), QJsonArray::fromStringList(it.value()));
    return Json::Writer()
        .set(QStringLiteral("timestamp"), timestamp)
        .set(QStringLiteral("app"), app)
        .set(QStringLiteral("fromVersion"), fromVersion)
        .set(QStringLiteral("toVersion"), toVersion)
        .set(QStringLiteral("fromBuild"), fromBuild)
        .set(QStringLiteral("toBuild"), toBuild)
        .set(QStringLiteral("bumpKind"), bumpKind)
        .set(QStringLiteral("section"), section)
        .set(QStringLiteral("summary"), summary)
        .set(QStringLiteral("details"), details)
        .set(QStringLiteral("summary_i18n"), QJsonValue(summaries))
        .set(QStringLiteral("details_i18n"), QJsonValue(detailLists))
        .set(QStringLiteral("gitCommit"), gitCommit)
        .object();
}
