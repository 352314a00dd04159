/*
 * Checks how Platform::OperatingSystem gets the system's display name from os-release files and
 * joins it with the machine's architecture. Most checks write a file of their own and pass its
 * path to prettyName(), which takes candidates in order and falls back to "Linux". The last test
 * reads the real system instead.
 */
#include "Platform/System/OperatingSystem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opening for writing empties an existing file, so the rows of a table can share one name. The
// content is flushed when the file is destroyed at the return.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return path;
}

} // namespace

TEST(OperatingSystem, PrettyNameReadsTheShellStyleValue)
{
    QTemporaryDir dir;
    const struct {
        QByteArray contents;
        QString expected;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", u"Debian GNU/Linux 12 (bookworm)"_s},
        {"PRETTY_NAME='Fedora Linux 40 (Workstation \"Edition\")'", u"Fedora Linux 40 (Workstation \"Edition\")"_s},
        {"# a comment\nPRETTY_NAME=Alpine\\ Linux", u"Alpine Linux"_s},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"", u"Say \"hi\" \\ $HOME"_s},
        {"PRETTY_NAME=\"Ünïcode OS\"", u"Ünïcode OS"_s},
        {"NAME=Nameless\nPRETTY_NAME=\"\"\n", u"Linux"_s},
        {"NAME=Nameless\n", u"Linux"_s},
    };
    for (const auto &c : cases) {
        const QString path = writeFile(dir, u"os-release"_s, c.contents);
        EXPECT_EQ(Platform::OperatingSystem::prettyName({path}), c.expected) << c.contents.constData();
    }
}

TEST(OperatingSystem, TheFirstFileThatExistsDecides)
{
    QTemporaryDir dir;
    const QString second = writeFile(dir, u"usr-os-release"_s, "PRETTY_NAME=\"Second\"");
    EXPECT_EQ(Platform::OperatingSystem::prettyName({dir.filePath(u"missing"_s), second}), u"Second"_s);
    EXPECT_EQ(Platform::OperatingSystem::prettyName({dir.filePath(u"missing"_s)}), u"Linux"_s);
}

TEST(OperatingSystem, DescriptionNamesTheSystemAndTheMachine)
{
    // The expected text is put together from the same machine's values, so the test holds on
    // whatever system it runs.
    const QString architecture = Platform::OperatingSystem::machineArchitecture();
    EXPECT_FALSE(architecture.isEmpty());
    EXPECT_EQ(Platform::OperatingSystem::description(),
              Platform::OperatingSystem::prettyName() + u" ("_s + architecture + u')');
}
