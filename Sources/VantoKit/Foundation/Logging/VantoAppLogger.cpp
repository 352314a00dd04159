/*
 * Turns each message into a redacted, versioned entry, mirrors it to the system log and appends it
 * as one line to a file that is rotated by size. Redaction comes first, so both destinations get
 * the same cleaned message. One mutex per logger covers writing, rotation, reading back and
 * clearing; helpers whose names end in Locked rely on their caller holding it. Reading back walks
 * the current file from its end, and the plain text export reverses that result.
 */
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include "Platform/Desktop/FileManager.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <cstdio>

namespace {

struct RedactionRule {
    QRegularExpression pattern;
    QString replacement;
};

// The rules run in this order, each on the result of the one before. The bearer rule has to
// precede the last one, whose value stops at a space: on "token: bearer abcdefgh" the last rule
// alone would replace "bearer" and leave the credential standing.
QList<RedactionRule> makeRedactionRules()
{
    // Unicode properties give \s and \b their Unicode meaning, as in ICU.
    const auto rule = [](const char *pattern, const char *replacement) {
        return RedactionRule{QRegularExpression(QString::fromUtf8(pattern),
                                                QRegularExpression::UseUnicodePropertiesOption),
                             QString::fromUtf8(replacement)};
    };
    // The keyword group does not capture, so \1 in the replacements stays the whole prefix, from
    // the keyword through the separator and its spaces: "token=abc" becomes "token=[REDACTED]".
    const char *keyword = R"((?:api[_-]?key|token|secret|password))";
    const QByteArray quotedKey = QByteArray("(?i)(") + keyword + R"(["']?\s*[=:]\s*))";
    return {
        // The whole token, base64 characters included, so no tail is left in the clear.
        rule(R"((?i)(bearer\s+)[A-Za-z0-9._~+/=-]{8,})", R"(\1[REDACTED])"),
        rule(R"((?i)(authorization\s*[:=]\s*basic\s+)[A-Za-z0-9._~+/=-]+)", R"(\1[REDACTED])"),
        rule(R"(\bsk-[A-Za-z0-9_-]{10,}\b)", "[REDACTED_KEY]"),
        rule(R"(\bAIza[A-Za-z0-9_-]{16,}\b)", "[REDACTED_KEY]"),
        // Quoted values ("token": "x", password='x') keep their quotes around the marker.
        rule((quotedKey + R"("(?:[^"\\]|\\.)+")").constData(), R"(\1"[REDACTED]")"),
        rule((quotedKey + R"('[^']+')").constData(), R"(\1'[REDACTED]')"),
        rule((QByteArray("(?i)(") + keyword + R"(\s*[=:]\s*)[^\s,;"']+)").constData(), R"(\1[REDACTED])"),
    };
}

const QList<RedactionRule> &redactionRules()
{
    // Compiled once, on first use; the language makes this initialization thread-safe, and the
    // list is only read afterwards.
    static const QList<RedactionRule> rules = makeRedactionRules();
    return rules;
}

// Warnings share the error type. The return after the switch covers a value outside the four
// enumerators.
Platform::SystemLog::Type systemLogType(VantoLogLevel level)
{
    switch (level) {
    case VantoLogLevel::debug: return Platform::SystemLog::Type::Debug;
    case VantoLogLevel::info: return Platform::SystemLog::Type::Info;
    case VantoLogLevel::warn:
    case VantoLogLevel::error: return Platform::SystemLog::Type::Error;
    }
    return Platform::SystemLog::Type::Info;
}

QString slugOf(const QString &appName)
{
    return appName.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

} // namespace

// The registry holds pointers, so a rehash moves only those and references handed out earlier stay
// valid. Loggers are never deleted, and the lock keeps two first calls for one name from making
// two of them.
VantoAppLogger &VantoAppLogger::shared(const QString &appName, VersionProvider versionProvider)
{
    static QMutex registryLock;
    static QHash<QString, VantoAppLogger *> registry;
    QMutexLocker locker(&registryLock);
    VantoAppLogger *&logger = registry[appName];
    if (!logger) {
        if (!versionProvider)
            versionProvider = [] { return VantoAppVersion::current(); };
        logger = new VantoAppLogger(appName, std::nullopt, 2 * 1024 * 1024, 5, std::move(versionProvider));
    }
    return *logger;
}

// The log file's path is built from m_logDirectory, so that member must stay declared before it.
// Only the file name and the system log subsystem use the slug: "My App" logs to "My
// App/logs/my-app.log".
VantoAppLogger::VantoAppLogger(const QString &appName, const std::optional<QString> &directory,
                               quint64 maxFileBytes, qint64 maxRotatedFiles, VersionProvider versionProvider)
    : m_appName(appName)
    , m_logDirectory(directory.value_or(Platform::applicationSupportDirectory() + QStringLiteral("/Tavenmoor/") +
                                        appName + QStringLiteral("/logs")))
    , m_currentLogFile(m_logDirectory + QLatin1Char('/') + slugOf(appName) + QStringLiteral(".log"))
    , m_maxFileBytes(qMax<quint64>(maxFileBytes, 4096))
    , m_maxRotatedFiles(qMax<qint64>(maxRotatedFiles, 1))
    , m_systemLog(QStringLiteral("com.tavenmoor.") + slugOf(appName))
    , m_versionProvider(std::move(versionProvider))
{
}

QString VantoAppLogger::redactSecrets(const QString &text)
{
    QString result = text;
    for (const RedactionRule &rule : redactionRules())
        if (rule.pattern.isValid())
            result.replace(rule.pattern, rule.replacement);
    return result;
}

void VantoAppLogger::log(VantoLogLevel level, const QString &category, const QString &message)
{
    // The provider runs before m_lock is taken, so a slow one does not hold up other threads'
    // writes.
    const VantoAppVersion version = m_versionProvider ? m_versionProvider() : VantoAppVersion::current();
    VantoLogEntry entry;
    entry.message = redactSecrets(message);
    entry.timestamp = Json::formatDate(QDateTime::currentDateTimeUtc(), Json::DatePrecision::FractionalSeconds);
    entry.id = Json::formatUuid(QUuid::createUuid());
    entry.level = level;
    entry.category = category;
    entry.version = version.shortVersion;
    entry.build = version.buildNumber;

    m_systemLog.write(systemLogType(level), QLatin1Char('[') + category + QStringLiteral("] ") + entry.message);

    QMutexLocker locker(&m_lock);
    QString error;
    // Done for every entry, so a folder deleted while the program runs is made again.
    if (!QDir().mkpath(m_logDirectory)) {
        error = QStringLiteral("could not create the folder ") + m_logDirectory;
    } else {
        rotateIfNeededLocked();
        if (appendLocked(entry.encodedLine() + '\n', &error))
            return;
    }
    // Reported on stderr and not through log(), which would wait for the non-recursive m_lock this
    // thread already holds.
    const QByteArray line = (QStringLiteral("[VantoAppLogger:") + m_appName + QStringLiteral("] write failed: ") + error +
                             QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

// A missing file, on first use or after rotation or clear(), is created together with its first
// line, so it has owner-only access from the start. Later lines are appended to that file.
bool VantoAppLogger::appendLocked(const QByteArray &line, QString *error)
{
    if (!QFileInfo::exists(m_currentLogFile)) {
        try {
            Platform::writeFileAtomically(m_currentLogFile, line, Platform::Access::ownerOnly);
            return true;
        } catch (const Platform::FileError &failure) {
            *error = failure.reason();
            return false;
        }
    }
    QFile file(m_currentLogFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString VantoAppLogger::rotatedFile(qint64 number) const
{
    return m_currentLogFile + QLatin1Char('.') + QString::number(number);
}

// Expects m_lock to be held. Files move from the highest number down because QFile::rename does
// not overwrite: with a limit of 5, .5 is deleted, .4 becomes .5, and so on to .1 becoming .2,
// then the current file becomes .1. With a limit of 1 the loop does nothing.
void VantoAppLogger::rotateIfNeededLocked()
{
    const QFileInfo current(m_currentLogFile);
    // The limit is checked before the write, so a file may pass it by its last entry.
    if (!current.isFile() || quint64(current.size()) < m_maxFileBytes)
        return;
    QFile::remove(rotatedFile(m_maxRotatedFiles));
    for (qint64 i = m_maxRotatedFiles - 1; i >= 1; --i)
        if (QFileInfo::exists(rotatedFile(i)))
            QFile::rename(rotatedFile(i), rotatedFile(i + 1));
    QFile::rename(m_currentLogFile, rotatedFile(1));
}

QList<VantoLogEntry> VantoAppLogger::recentEntries(qsizetype limit, VantoLogLevel minimumLevel) const
{
    QList<VantoLogEntry> entries;
    if (limit < 1)
        return entries;
    QMutexLocker locker(&m_lock);
    QFile file(m_currentLogFile);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray bytes = file.readAll();
    // Text that is not UTF-8 anywhere gives nothing, as a whole.
    if (!QByteArrayView(bytes).isValidUtf8())
        return entries;
    // Only the lines needed are decoded, walking back from the end of the file.
    qsizetype end = bytes.size();
    // For "A\nB\n", end starts at 4 and the final line feed gives start 4, an empty line that is
    // skipped; then B is read from 2 to 3 and A from 0 to 1, after which end is -1 and the loop
    // stops. Entries below the minimum level do not count towards the limit.
    while (end > 0 && entries.size() < limit) {
        const qsizetype start = bytes.lastIndexOf('\n', end - 1) + 1;
        if (start < end) {
            try {
                const VantoLogEntry entry =
                    VantoLogEntry::fromJson(Json::Reader::of(Json::parse(bytes.sliced(start, end - start))));
                if (entry.level >= minimumLevel)
                    entries.append(entry);
            } catch (const Json::DecodeError &) {
                // A line cut short by a crash, or not ours: passed over.
            }
        }
        end = start - 1;
    }
    return entries;
}

// Takes no lock itself, since recentEntries() does and m_lock is not recursive. The limit picks
// the newest entries before they are turned round.
QString VantoAppLogger::exportPlainText(qsizetype limit, VantoLogLevel minimumLevel) const
{
    const QList<VantoLogEntry> entries = recentEntries(limit, minimumLevel);
    QStringList lines;
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
        lines.append(entry->plainTextLine());
    return lines.join(QLatin1Char('\n'));
}

void VantoAppLogger::clear()
{
    QMutexLocker locker(&m_lock);
    QFile::remove(m_currentLogFile);
    for (qint64 i = 1; i <= m_maxRotatedFiles; ++i)
        QFile::remove(rotatedFile(i));
}

// The folder is created first, so there is something to show even before the first entry.
bool VantoAppLogger::revealInFileManager() const
{
    QDir().mkpath(m_logDirectory);
    if (QFileInfo::exists(m_currentLogFile))
        return Platform::FileManager::showItems({m_currentLogFile});
    return Platform::FileManager::showFolders({m_logDirectory});
}
