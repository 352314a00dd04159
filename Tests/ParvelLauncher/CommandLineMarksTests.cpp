/*
 * Runs parvel-cli in Persian and checks the characters of its messages, once for an error, once
 * for a success and once for a name with control characters. The clone is created first, because
 * the success case needs something to launch, and it is stopped again before the last case.
 */
#include "LauncherTesting.h"

#include "Platform/Processes/Processes.h"
#include "Support/FixtureApps.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace LauncherTesting {

// In Persian the tool's messages carry the marks that keep a name's order in a right-to-left
// sentence as marks, errors and successes alike; only what comes from outside is escaped.
TEST(CommandLineMarks, PersianMessagesCarryTheirMarksNotEscapes)
{
    TempHome home;
    const QString records = home.filePath(u"launches"_s);
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    // The language is passed to each run through LANGUAGE, so the test doesn't depend on the
    // language of the machine.
    const auto cli = [&](const QStringList &arguments) {
        return TestPrograms::run(u"parvel-cli"_s, arguments,
                                 {{QString::fromLatin1(FixtureApps::recordFolderVariable), records}, {u"LANGUAGE"_s, u"fa"_s}});
    };
    const QString name = u"Notes Board — Work"_s;
    const VantoProcessResult made =
        cli({u"create"_s, app, u"--name"_s, name, u"--no-dock"_s, u"--output"_s, home.filePath(u"Apps"_s)});
    ASSERT_EQ(made.exitCode, 0) << made.stderrString().toStdString();

    const VantoProcessResult missing = cli({u"launch"_s, u"Nobody"_s});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.stderrString().contains(u'\\')) << missing.stderrString().toStdString();
    // U+200F, the right-to-left mark, must be the very first character. The name then stands
    // between U+2068 and U+2069, which isolate its direction from the sentence around it.
    EXPECT_TRUE(missing.stderrString().startsWith(QChar(0x200F))) << missing.stderrString().toStdString();
    EXPECT_TRUE(missing.stderrString().contains(u"\u2068Nobody\u2069"_s)) << missing.stderrString().toStdString();

    const VantoProcessResult launched = cli({u"launch"_s, name});
    ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
    EXPECT_FALSE(launched.stdoutString().contains(u'\\')) << launched.stdoutString().toStdString();
    EXPECT_TRUE(launched.stdoutString().startsWith(QChar(0x200F))) << launched.stdoutString().toStdString();
    EXPECT_TRUE(launched.stdoutString().contains(u'\u2068' + name + u'\u2069')) << launched.stdoutString().toStdString();
    const QList<FixtureApps::Launch> started = FixtureApps::waitForLaunches(records, 1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(cli({u"stop"_s, name}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(started.first().pid)); }));

    // A name from outside that holds a control character or an override is still escaped,
    // inside the marks.
    const VantoProcessResult hostile = cli({u"launch"_s, u"Evil\x1b[2JName\u202E"_s});
    EXPECT_EQ(hostile.exitCode, 1);
    EXPECT_TRUE(hostile.stderrString().contains(u"Evil\\x1b[2JName\\u202e"_s)) << hostile.stderrString().toStdString();
    EXPECT_FALSE(hostile.stderrString().contains(u'\x1b'));
    EXPECT_FALSE(hostile.stderrString().contains(QChar(0x202E)));
    // One line break means that the whole error stays on one line.
    EXPECT_EQ(hostile.stderrString().count(u'\n'), 1);
}

} // namespace LauncherTesting
