#include "ParvelCore/Builder/StudioDesktopEntry.h"
#include "Platform/Desktop/MimeApps.h"
#include "Support/DesktopFiles.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The desktop's own lists of defaults stay out of the test.
struct QuietSystemLists {
    explicit QuietSystemLists(const TempHome &home)
    {
        for (const char *name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
            saved.append({name, qgetenv(name)});
        qputenv("XDG_CONFIG_DIRS", home.filePath(u"etc-xdg"_s).toUtf8());
        qputenv("XDG_DATA_DIRS", home.filePath(u"usr-share"_s).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    ~QuietSystemLists()
    {
        for (const auto &[name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    QList<std::pair<const char *, QByteArray>> saved;
};

} // namespace

TEST(StudioDesktopEntry, TheEntryIsValidAndBecomesTheSchemeHandlerOnlyWhenNoneIsSet)
{
    TempHome home;
    QuietSystemLists lists(home);
    const QString executable = home.filePath(u"bin/Parvel"_s);
    ASSERT_TRUE(StudioDesktopEntry::install(executable));

    const QString entry = StudioDesktopEntry::filePath();
    EXPECT_EQ(entry, home.dataHome() + u"/applications/com.tavenmoor.parvel.desktop"_s);
    const QByteArray contents = FileTesting::readFile(entry);
    // Nothing quoted that needs no quotes.
    EXPECT_TRUE(contents.contains("\nExec=" + executable.toUtf8() + " %U\n")) << contents.constData();
    EXPECT_TRUE(contents.contains("\nMimeType=x-scheme-handler/parvel;\n"));
    if (!QStandardPaths::findExecutable(u"desktop-file-validate"_s).isEmpty()) {
        QProcess validate;
        validate.start(u"desktop-file-validate"_s, {entry});
        ASSERT_TRUE(validate.waitForFinished());
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().constData();
    }
    EXPECT_EQ(Platform::MimeApps::defaultHandlers(StudioDesktopEntry::schemeType),
              QStringList{u"com.tavenmoor.parvel.desktop"_s});

    // Another program chosen by the user stays chosen.
    FileTesting::writeFile(home.configHome() + u"/mimeapps.list"_s,
                           "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\nx-scheme-handler/parvel=other.desktop\n");
    ASSERT_TRUE(StudioDesktopEntry::install(executable));
    EXPECT_EQ(Platform::MimeApps::defaultHandlers(StudioDesktopEntry::schemeType), QStringList{u"other.desktop"_s});
}

namespace {

// A stand-in for the studio that writes the words it was started with, one a line.
QString recordingProgram(const QString &path, const QString &record)
{
    FileTesting::writeFile(path, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n").toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

QStringList waitForRecord(const QString &record)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const QByteArray text = FileTesting::readFile(record);
        if (text.endsWith('\n'))
            return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
        QThread::msleep(50);
    }
    return {};
}

} // namespace

// A "parvel:" address reaches the studio's program through xdg-open in its generic mode (no
// desktop named, as in an openbox or i3 session), whose parser splits Exec at spaces and
// honours no quotes, and through GLib: also from a program folder whose path holds a space,
// which the entry then names through a link whose path holds none.
TEST(StudioDesktopEntry, AParvelAddressReachesTheStudioThroughTheGenericOpenerAndGLib)
{
    if (!QFile::exists(u"/usr/bin/xdg-open"_s) || QStandardPaths::findExecutable(u"gio"_s).isEmpty())
        GTEST_SKIP() << "xdg-utils or gio is not installed";
    TempHome home;
    QuietSystemLists lists(home);
    const QString record = home.filePath(u"started"_s);
    for (const QString &folder : {u"bin"_s, u"Program Files/it's (here)"_s}) {
        SCOPED_TRACE(folder.toStdString());
        QFile::remove(record);
        const QString executable = recordingProgram(home.filePath(folder + u"/Parvel"_s), record);
        ASSERT_TRUE(StudioDesktopEntry::install(executable));
        const QString exec = DesktopFiles::read(StudioDesktopEntry::filePath()).value(u"Exec"_s);
        EXPECT_FALSE(exec.contains(u'"') || exec.contains(u'\'')) << exec.toStdString();
        EXPECT_EQ(exec.count(u' '), 1) << exec.toStdString();

        const QString address = u"parvel://launch/My%20Clone"_s;
        QProcess open;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER"})
            environment.remove(QLatin1String(name));
        // The generic mode opens addresses only where a display is named; none is used.
        environment.insert(u"DISPLAY"_s, u":97"_s);
        open.setProcessEnvironment(environment);
        open.start(u"/usr/bin/xdg-open"_s, {address});
        ASSERT_TRUE(open.waitForFinished(30000));
        EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().constData();
        EXPECT_EQ(waitForRecord(record), QStringList{address});

        QFile::remove(record);
        QProcess gio;
        gio.start(u"gio"_s, {u"open"_s, address});
        ASSERT_TRUE(gio.waitForFinished(30000));
        EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().constData();
        EXPECT_EQ(waitForRecord(record), QStringList{address});
    }
}
