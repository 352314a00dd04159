/*
 * Turns a file of JSON lines into a list of records. loadBundled only finds the resource and hands
 * its path to load, which reads the whole file, checks the encoding, decodes and filters line by
 * line, and reverses the result at the end.
 */
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogReader.h"

#include <QFile>

#include <algorithm>

namespace VantoReleaseLogReader {

QList<VantoReleaseLogRecord> loadBundled(const std::optional<QString> &app, const Platform::Bundle &bundle)
{
    const std::optional<QString> path = bundle.resourcePath(QStringLiteral("release-log"), QStringLiteral("jsonl"));
    return path ? load(*path, app) : QList<VantoReleaseLogRecord>();
}

QList<VantoReleaseLogRecord> load(const QString &path, const std::optional<QString> &app)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The check covers the whole file before it is split, so one invalid byte anywhere gives no
    // records, whereas a line of bad JSON costs only itself.
    if (bytes.isEmpty() || !QByteArrayView(bytes).isValidUtf8())
        return {};
    const std::optional<QString> wanted = app ? std::optional(app->toLower()) : std::nullopt;

    QList<VantoReleaseLogRecord> records;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        try {
            VantoReleaseLogRecord record = VantoReleaseLogRecord::fromJson(Json::Reader::of(Json::parse(line)));
            if (wanted && record.app.toLower() != *wanted)
                continue;
            records.append(std::move(record));
        } catch (const Json::DecodeError &) {
            // An unreadable line does not spoil the others.
        }
    }
    // Order comes from line position alone; timestamps are not compared. Lines A, B, C come back
    // as C, B, A.
    std::reverse(records.begin(), records.end());
    return records;
}

} // namespace VantoReleaseLogReader
