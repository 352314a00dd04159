#include "Platform/System/ProjectVersion.h"
#include "Support/FileManagerProbe.h"
#include "Support/PrivateSessionBus.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

VantoAppVersion testVersion() { return {QStringLiteral("1.4.2"), QStringLiteral("77")}; }

std::unique_ptr<VantoAppLogger> makeLogger(const QString &folder, quint64 maxBytes = 4096, qint64 rotated = 5)
{
    return std::make_unique<VantoAppLogger>(QStringLiteral("Parvel"), folder, maxBytes, rotated, &testVersion);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray line(const char *level, const char *message, const char *timestamp = "2025-03-14T09:26:53.589Z")
{
    return QByteArray(R"({"build":"100","category":"lifecycle","id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","level":")") +
           level + R"(","message":")" + message + R"(","timestamp":")" + timestamp + R"(","version":"1.0.0"})" + '\n';
}

// Captures what the process writes to standard error while it lives.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(const QString &path) : m_path(path)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int fd = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    QString finish()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        return QString::fromUtf8(readAll(m_path));
    }

private:
    QString m_path;
    int m_saved = -1;
};

} // namespace

TEST(VantoAppLogger, NamesFoldersAndLimits)
{
    TempHome home;
    VantoAppLogger logger(QStringLiteral("My App"), std::nullopt, 100, 0, &testVersion);
    EXPECT_EQ(logger.logDirectory(), home.dataHome() + QStringLiteral("/Tavenmoor/My App/logs"));
    EXPECT_EQ(logger.currentLogFile(), home.dataHome() + QStringLiteral("/Tavenmoor/My App/logs/my-app.log"));
    EXPECT_EQ(logger.systemLogSubsystem(), QStringLiteral("com.tavenmoor.my-app"));
    EXPECT_EQ(logger.maxFileBytes(), 4096u);
    EXPECT_EQ(logger.maxRotatedFiles(), 1);
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Tavenmoor"))); // nothing touched

    VantoAppLogger given(QStringLiteral("Parvel"), home.filePath(QStringLiteral("here")), 0, -4, &testVersion);
    EXPECT_EQ(given.currentLogFile(), home.filePath(QStringLiteral("here/parvel.log")));
    EXPECT_EQ(given.maxFileBytes(), 4096u);
    EXPECT_EQ(given.maxRotatedFiles(), 1);
    EXPECT_EQ(VantoAppLogger(QStringLiteral("X"), {}, 5000000, 9, {}).maxFileBytes(), 5000000u);
}

TEST(VantoAppLogger, SharedRegistryKeepsOneLoggerPerExactName)
{
    TempHome home;
    VantoAppLogger &first = VantoAppLogger::shared(QStringLiteral("Registry Test"), &testVersion);
    VantoAppLogger &again = VantoAppLogger::shared(QStringLiteral("Registry Test"),
                                                   [] { return VantoAppVersion{"9", "9"}; });
    EXPECT_EQ(&first, &again);
    EXPECT_NE(&first, &VantoAppLogger::shared(QStringLiteral("registry test")));
    EXPECT_EQ(first.maxFileBytes(), 2097152u);
    EXPECT_EQ(first.maxRotatedFiles(), 5);
    again.info(QStringLiteral("hello"), QStringLiteral("test"));
    EXPECT_EQ(first.recentEntries(1, VantoLogLevel::debug).first().version, QStringLiteral("1.4.2"));

    // Without a provider the main bundle's version is used, with its fallbacks: the test
    // program has no Info.plist, so the project's own version.
    VantoAppLogger &plain = VantoAppLogger::shared(QStringLiteral("Registry Default"));
    plain.warn(QStringLiteral("x"), QStringLiteral("test"));
    const VantoLogEntry entry = plain.recentEntries(1, VantoLogLevel::debug).first();
    EXPECT_EQ(entry.version, QLatin1String(Platform::ProjectVersion::shortVersion));
    EXPECT_EQ(entry.build, QLatin1String(Platform::ProjectVersion::buildNumber));
}

TEST(VantoAppLogger, FirstWriteCreatesTheFileWithOneJsonLine)
{
    TempHome home;
    const QString folder = home.filePath(QStringLiteral("a/b/logs"));
    auto logger = makeLogger(folder);
    logger->info(QStringLiteral("Opened /tmp/x \"quoted\" ünï"), QStringLiteral("life/cycle"));

    const QByteArray bytes = readAll(folder + QStringLiteral("/parvel.log"));
    ASSERT_TRUE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes.count('\n'), 1);
    const QRegularExpression shape(QStringLiteral(
        R"(^\{"build":"77","category":"life\\/cycle","id":"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}",)"
        R"("level":"info","message":"Opened \\/tmp\\/x \\"quoted\\" ünï","timestamp":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z",)"
        R"("version":"1.4.2"\}\n$)"));
    EXPECT_TRUE(shape.match(QString::fromUtf8(bytes)).hasMatch()) << bytes.toStdString();
    // Messages can name paths, addresses and more: the log is its owner's alone.
    EXPECT_EQ(FileTesting::modeOf(folder + QStringLiteral("/parvel.log")), 0600u);

    logger->error(QStringLiteral("second"), QStringLiteral("c"));
    const QList<VantoLogEntry> entries = logger->recentEntries(10, VantoLogLevel::debug);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].message, QStringLiteral("second"));
    EXPECT_EQ(entries[0].level, VantoLogLevel::error);
    EXPECT_EQ(entries[1].message, QStringLiteral("Opened /tmp/x \"quoted\" ünï"));
    EXPECT_EQ(entries[1].category, QStringLiteral("life/cycle"));
    EXPECT_NE(entries[0].id, entries[1].id);
}

TEST(VantoAppLogger, RotatesBeforeAWriteThatFindsTheLimitReached)
{
    TempHome home;
    const QString folder = home.filePath(QStringLiteral("logs"));
    const QString current = folder + QStringLiteral("/parvel.log");
    auto logger = makeLogger(folder, 4096, 5);

    writeAll(current, QByteArray(4095, 'x'));
    logger->info(QStringLiteral("below the limit"), QStringLiteral("t"));
    EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral(".1")));
    EXPECT_TRUE(readAll(current).startsWith(QByteArray(4095, 'x')));

    writeAll(current, QByteArray(4096, 'c'));
    for (int i = 1; i <= 5; ++i)
        writeAll(current + QStringLiteral(".%1").arg(i), QByteArray::number(i));
    logger->info(QStringLiteral("after rotation"), QStringLiteral("t"));
    EXPECT_EQ(readAll(current + QStringLiteral(".1")), QByteArray(4096, 'c'));
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(readAll(current + QStringLiteral(".%1").arg(i)), QByteArray::number(i - 1)) << i;
    EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral(".6")));
    const QList<VantoLogEntry> entries = logger->recentEntries(10, VantoLogLevel::debug);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().message, QStringLiteral("after rotation"));

    // One generation only: the old .1 is dropped and the current file takes its place.
    auto single = makeLogger(home.filePath(QStringLiteral("single")), 4096, 1);
    const QString singleCurrent = single->currentLogFile();
    writeAll(singleCurrent, QByteArray(5000, 'n'));
    writeAll(singleCurrent + QStringLiteral(".1"), "old");
    single->info(QStringLiteral("fresh"), QStringLiteral("t"));
    EXPECT_EQ(readAll(singleCurrent + QStringLiteral(".1")), QByteArray(5000, 'n'));
    EXPECT_FALSE(QFileInfo::exists(singleCurrent + QStringLiteral(".2")));
}

TEST(VantoAppLogger, Redaction)
{
    const struct {
        const char *input;
        const char *expected;
    } cases[] = {
        {"Authorization: Bearer abc.def_123", "Authorization: Bearer [REDACTED]"},
        {"bearer short", "bearer short"},
        {"BEARER\tabcdefgh-ij", "BEARER\t[REDACTED]"},
        // The whole token goes, base64 characters included.
        {"Bearer abc+def/ghi==tail rest", "Bearer [REDACTED] rest"},
        {"Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic [REDACTED]"},
        {"proxy-authorization=basic YWxhZGRpbjpvcGVuc2VzYW1l==, next", "proxy-authorization=basic [REDACTED], next"},
        {"basic setup done", "basic setup done"},
        {"api_key=abc123, next", "api_key=[REDACTED], next"},
        {"Password : x;y", "Password : [REDACTED];y"},
        {"access_token=abc&x=1", "access_token=[REDACTED]"},
        {"x-api-key: k1", "x-api-key: [REDACTED]"},
        {"APIKEY=zzz", "APIKEY=[REDACTED]"},
        {"client secret: s3cr3t done", "client secret: [REDACTED] done"},
        // Quoted values are redacted too, keeping the quotes.
        {R"(password: "hunter2 with spaces")", R"(password: "[REDACTED]")"},
        {R"({"token": "x", "user": "bob"})", R"({"token": "[REDACTED]", "user": "bob"})"},
        {R"({"access_token":"a\"b","ok":true})", R"({"access_token":"[REDACTED]","ok":true})"},
        {"secret='it is' here", "secret='[REDACTED]' here"},
        {R"(password: "")", R"(password: "")"},
        {"sk-abc123", "sk-abc123"},
        {"key sk-abcdefghij1234 end", "key [REDACTED_KEY] end"},
        {"AIzaSyA1234567890abcdef x", "[REDACTED_KEY] x"},
        {"AIza123 x", "AIza123 x"},
        {"api_key=sk-abcdefghijklmnop", "api_key=[REDACTED]"},
        {"nothing to hide here", "nothing to hide here"},
        {"tokens: 5 used", "tokens: 5 used"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VantoAppLogger::redactSecrets(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(VantoAppLogger, StoresRedactedMessagesAndPlainCategories)
{
    TempHome home;
    auto logger = makeLogger(home.filePath(QStringLiteral("logs")));
    logger->warn(QStringLiteral("login with {\"password\": \"pw1\"} and Bearer ab+cd/ef=gh=="), QStringLiteral("token=abc"));
    const QByteArray bytes = readAll(logger->currentLogFile());
    EXPECT_FALSE(bytes.contains("pw1"));
    EXPECT_FALSE(bytes.contains("ab+cd"));
    EXPECT_FALSE(bytes.contains("ef=gh"));
    const VantoLogEntry entry = logger->recentEntries(1, VantoLogLevel::debug).first();
    EXPECT_EQ(entry.message, QStringLiteral("login with {\"password\": \"[REDACTED]\"} and Bearer [REDACTED]"));
    EXPECT_EQ(entry.category, QStringLiteral("token=abc"));
}

TEST(VantoAppLogger, ReadingSkipsWhatDoesNotDecode)
{
    TempHome home;
    auto logger = makeLogger(home.filePath(QStringLiteral("logs")));
    EXPECT_TRUE(logger->recentEntries(5, VantoLogLevel::debug).isEmpty()); // no file

    QByteArray file;
    for (int i = 0; i < 10; ++i)
        file += line("info", QByteArray("info ") + QByteArray::number(i));
    file += line("warn", "warn 1") + "\n\nnot json\n" + line("INFO", "bad level") + "{\"id\":\"x\"}\n";
    file += line("warn", "warn 2") + line("error", "cut short").left(40);
    writeAll(logger->currentLogFile(), file);

    const QList<VantoLogEntry> warnings = logger->recentEntries(3, VantoLogLevel::warn);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0].message, QStringLiteral("warn 2"));
    EXPECT_EQ(warnings[1].message, QStringLiteral("warn 1"));

    const QList<VantoLogEntry> latest = logger->recentEntries(3, VantoLogLevel::debug);
    ASSERT_EQ(latest.size(), 3);
    EXPECT_EQ(latest[2].message, QStringLiteral("info 9"));
    EXPECT_TRUE(logger->recentEntries(0, VantoLogLevel::debug).isEmpty());

    writeAll(logger->currentLogFile(), line("info", "fine") + "\xff\xfe\n");
    EXPECT_TRUE(logger->recentEntries(5, VantoLogLevel::debug).isEmpty());
    EXPECT_EQ(logger->exportPlainText(5, VantoLogLevel::debug), QString());
}

TEST(VantoAppLogger, ExportLines)
{
    TempHome home;
    auto logger = makeLogger(home.filePath(QStringLiteral("logs")));
    writeAll(logger->currentLogFile(),
             line("info", "started") + line("debug", "detail \\/x", "2025-03-14T09:27:00.001Z"));
    EXPECT_EQ(logger->exportPlainText(10, VantoLogLevel::debug),
              QStringLiteral("[2025-03-14T09:26:53.589Z] [INFO] [v1.0.0#100] [lifecycle] started\n"
                             "[2025-03-14T09:27:00.001Z] [DEBUG] [v1.0.0#100] [lifecycle] detail /x"));
    EXPECT_EQ(logger->exportPlainText(10, VantoLogLevel::info),
              QStringLiteral("[2025-03-14T09:26:53.589Z] [INFO] [v1.0.0#100] [lifecycle] started"));
    EXPECT_EQ(vantoLogLevelLabel(VantoLogLevel::warn), QStringLiteral("WARN"));
    EXPECT_LT(VantoLogLevel::debug, VantoLogLevel::info);
    EXPECT_LT(VantoLogLevel::warn, VantoLogLevel::error);
}

TEST(VantoAppLogger, ClearRemovesEveryGeneration)
{
    TempHome home;
    auto logger = makeLogger(home.filePath(QStringLiteral("logs")), 4096, 3);
    logger->clear(); // nothing there yet
    logger->info(QStringLiteral("one"), QStringLiteral("t"));
    for (int i = 1; i <= 4; ++i)
        writeAll(logger->currentLogFile() + QStringLiteral(".%1").arg(i), "old");
    logger->clear();
    EXPECT_FALSE(QFileInfo::exists(logger->currentLogFile()));
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(QFileInfo::exists(logger->currentLogFile() + QStringLiteral(".%1").arg(i)));
    EXPECT_TRUE(QFileInfo::exists(logger->currentLogFile() + QStringLiteral(".4"))); // not ours
    EXPECT_TRUE(QFileInfo(logger->logDirectory()).isDir());
    EXPECT_TRUE(logger->recentEntries(5, VantoLogLevel::debug).isEmpty());
}

TEST(VantoAppLogger, AFailedWriteIsReportedOnStandardError)
{
    TempHome home;
    writeAll(home.filePath(QStringLiteral("blocker")), "a file, not a folder");
    VantoAppLogger logger(QStringLiteral("Parvel"), home.filePath(QStringLiteral("blocker/logs")), 4096, 5, &testVersion);
    StandardErrorCapture capture(home.filePath(QStringLiteral("stderr.txt")));
    logger.info(QStringLiteral("lost"), QStringLiteral("t"));
    const QString printed = capture.finish();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("[VantoAppLogger:Parvel] write failed: "))) << printed.toStdString();
    EXPECT_TRUE(printed.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(printed.count(QLatin1Char('\n')), 1);
}

TEST(VantoAppLogger, ConcurrentWritersNeverInterleave)
{
    TempHome home;
    auto logger = makeLogger(home.filePath(QStringLiteral("logs")), 1024 * 1024, 2);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&logger, t] {
            for (int i = 0; i < 100; ++i)
                logger->info(QStringLiteral("writer %1 line %2 %3").arg(t).arg(i).arg(QString(50, QLatin1Char('z'))),
                             QStringLiteral("threads"));
        });
    for (std::thread &writer : writers)
        writer.join();
    const QByteArray bytes = readAll(logger->currentLogFile());
    EXPECT_EQ(bytes.count('\n'), 400);
    EXPECT_EQ(logger->recentEntries(1000, VantoLogLevel::debug).size(), 400);
}

TEST(VantoAppLogger, RevealShowsTheFolderThenTheFile)
{
    PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    TempHome home;
    FileManagerProbe fileManager;
    ASSERT_TRUE(fileManager.isReady());

    VantoAppLogger logger(QStringLiteral("My App"), std::nullopt, 4096, 5, &testVersion);
    logger.revealInFileManager();
    EXPECT_TRUE(QFileInfo(logger.logDirectory()).isDir());
    const QString shownFolder = FileManagerProbe::request(QStringLiteral("ShowFolders"), logger.logDirectory());
    EXPECT_EQ(fileManager.nextRequest(), shownFolder);
    EXPECT_TRUE(shownFolder.contains(QStringLiteral("My%20App")));

    logger.info(QStringLiteral("now there is a file"), QStringLiteral("t"));
    logger.revealInFileManager();
    EXPECT_EQ(fileManager.nextRequest(), FileManagerProbe::request(QStringLiteral("ShowItems"), logger.currentLogFile()));
}
