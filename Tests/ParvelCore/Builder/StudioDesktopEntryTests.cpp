#include "ParvelCore/Builder/StudioDesktopEntry.h"
#include "Platform/Desktop/MimeApps.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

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
    const QString executable = home.filePath(u"Build Dir/bin/Parvel"_s);
    ASSERT_TRUE(StudioDesktopEntry::install(executable));

    const QString entry = StudioDesktopEntry::filePath();
    EXPECT_EQ(entry, home.dataHome() + u"/applications/com.tavenmoor.parvel.desktop"_s);
    const QByteArray contents = FileTesting::readFile(entry);
    EXPECT_TRUE(contents.contains("\nExec=\"" + executable.toUtf8() + "\" %U\n")) << contents.constData();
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
