/*
 * Runs the built command line tool and checks its help and version words, its exit codes and which
 * stream each text goes to, then calls the argument readers directly. The process tests judge the
 * tool by its output alone, while the last test links the readers into itself and starts no
 * process. The version test builds a small application bundle around a copy of the tool, because
 * the version is read from the bundle's property list.
 */
#include "ParvelCLI/ParvelCLI.h"
#include "Platform/Formats/PropertyList.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString cli() { return QStringLiteral("parvel-cli"); }

} // namespace

TEST(CommandLineEntry, NoArgumentsPrintsTheUsage)
{
    const VantoProcessResult result = TestPrograms::run(cli(), {});
    EXPECT_EQ(result.exitCode, 0);
    const QStringList lines = result.stdoutString().split(QLatin1Char('\n'));
    // Ends the test on a wrong count, since lines[18] below would otherwise read past the end of
    // the list.
    ASSERT_EQ(lines.size(), 20); // 19 lines and the final line feed
    EXPECT_EQ(lines[0], QStringLiteral("Parvel — App Cloner & Multi-Instance Launcher CLI (v1.0.5 (build 105))"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Usage:"));
    EXPECT_EQ(lines[18], QStringLiteral("  parvel-cli --version"));
    EXPECT_TRUE(result.stderrString().isEmpty());
}

TEST(CommandLineEntry, UnknownWordsAreCaseSensitive)
{
    const VantoProcessResult result = TestPrograms::run(cli(), {QStringLiteral("LIST")});
    // The complaint goes to standard error and the usage to standard output, with 2 where a
    // request for help ends with 0.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.stderrString(), QStringLiteral("Unknown command: LIST\n"));
    EXPECT_TRUE(result.stdoutString().contains(QStringLiteral("Usage:")));
}

TEST(CommandLineEntry, HelpAndVersionWords)
{
    for (const char *word : {"--help", "-h", "help"}) {
        const VantoProcessResult result = TestPrograms::run(cli(), {QString::fromLatin1(word)});
        EXPECT_EQ(result.exitCode, 0) << word;
        EXPECT_TRUE(result.stdoutString().startsWith(QStringLiteral("Parvel — "))) << word;
    }
    for (const char *word : {"--version", "-v", "version"}) {
        const VantoProcessResult result = TestPrograms::run(cli(), {QString::fromLatin1(word)});
        EXPECT_EQ(result.exitCode, 0) << word;
        EXPECT_EQ(result.stdoutString(), QStringLiteral("parvel 1.0.5 (build 105)\n")) << word;
    }
}

TEST(CommandLineEntry, VersionComesFromTheBundleThatHoldsTheRealExecutable)
{
    TempHome home;
    const QString contents = home.filePath(QStringLiteral("Parvel.app/Contents"));
    QDir().mkpath(contents + QStringLiteral("/MacOS"));
    const QString copy = contents + QStringLiteral("/MacOS/parvel-cli");
    ASSERT_TRUE(QFile::copy(TestPrograms::path(cli()), copy));
    // The property list lies in Contents, one level above the folder that holds the executable.
    ASSERT_NO_THROW(Platform::PropertyList::writeFile(
        contents + QStringLiteral("/Info.plist"),
        QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.3.4")},
                    {QStringLiteral("CFBundleVersion"), QStringLiteral("234")}}));
    // The link lies outside the bundle, so the right version comes out only if it is resolved to
    // the copy before the property list is looked for.
    const QString link = home.filePath(QStringLiteral("parvel"));
    ASSERT_TRUE(QFile::link(copy, link));

    VantoProcessOptions options;
    for (const QString &program : {copy, link}) {
        const VantoProcessResult result = VantoProcessRunner::run(program, {QStringLiteral("-v")}, options);
        EXPECT_EQ(result.stdoutString(), QStringLiteral("parvel 2.3.4 (build 234)\n")) << program.toStdString();
    }

    // Without a build number the build reads 105; without a short version, the fallback.
    ASSERT_NO_THROW(Platform::PropertyList::writeFile(contents + QStringLiteral("/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.3.4")}}));
    EXPECT_EQ(VantoProcessRunner::run(copy, {QStringLiteral("-v")}).stdoutString(), QStringLiteral("parvel 2.3.4 (build 105)\n"));
    // The short version is now a number and not a string, which counts as having none, so the
    // fallback 1.0.5 appears.
    ASSERT_NO_THROW(Platform::PropertyList::writeFile(contents + QStringLiteral("/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleShortVersionString"), qint64(2)}}));
    EXPECT_EQ(VantoProcessRunner::run(copy, {QStringLiteral("-v")}).stdoutString(), QStringLiteral("parvel 1.0.5 (build 105)\n"));
}

TEST(CommandLineEntry, ArgumentReaders)
{
    using ParvelCLI::flagValue;
    using ParvelCLI::positionalArg;
    const auto list = [](std::initializer_list<const char *> items) {
        QStringList result;
        for (const char *item : items)
            result.append(QString::fromLatin1(item));
        return result;
    };
    // Work is passed over as the value of --name and --json as a flag without a value, which
    // leaves the path as the first positional word.
    EXPECT_EQ(positionalArg(list({"--name", "Work", "--json", "/Apps/X.app"})), QStringLiteral("/Apps/X.app"));
    EXPECT_FALSE(positionalArg(list({"--json", "--force"})));
    EXPECT_FALSE(positionalArg(list({"--name"})));
    EXPECT_FALSE(flagValue(QStringLiteral("--name"), list({"--name"})));
    // The word after an option is its value even when it begins with dashes.
    EXPECT_EQ(flagValue(QStringLiteral("--name"), list({"--name", "--json"})), QStringLiteral("--json"));
    // With the option given twice, the first value wins.
    EXPECT_EQ(flagValue(QStringLiteral("--name"), list({"--name", "A", "--name", "B"})), QStringLiteral("A"));
    // A value is never an option or a flag, whatever it looks like.
    using ParvelCLI::hasFlag;
    EXPECT_FALSE(hasFlag(QStringLiteral("--json"), list({"--name", "--json"})));
    EXPECT_FALSE(hasFlag(QStringLiteral("--erase-on-exit"), list({"X.app", "--name", "--erase-on-exit"})));
    // The first --json is the value of --name, the second is the flag.
    EXPECT_TRUE(hasFlag(QStringLiteral("--json"), list({"--name", "--json", "--json"})));
    // Here --name is the value of --count, so 2 belongs to no option and no name is found.
    EXPECT_FALSE(flagValue(QStringLiteral("--name"), list({"--count", "--name", "2"})));
    EXPECT_EQ(flagValue(QStringLiteral("--count"), list({"--name", "--count", "--count", "3"})), QStringLiteral("3"));

    // Letter case is ignored but spaces are not trimmed: LIGHT is light, while a trailing space
    // makes the word unknown. Unknown and absent words both give followSystem, without an error.
    EXPECT_EQ(ParvelCLI::parseAppearance(QStringLiteral("LIGHT")), AppearanceOverride::light);
    EXPECT_EQ(ParvelCLI::parseAppearance(QStringLiteral("dark")), AppearanceOverride::dark);
    EXPECT_EQ(ParvelCLI::parseAppearance(QStringLiteral("system")), AppearanceOverride::followSystem);
    EXPECT_EQ(ParvelCLI::parseAppearance(QStringLiteral("light ")), AppearanceOverride::followSystem);
    EXPECT_EQ(ParvelCLI::parseAppearance(std::nullopt), AppearanceOverride::followSystem);
}
