#include "Platform/Desktop/MimeApps.h"
#include "Support/FileTesting.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using FileTesting::readFile;
using FileTesting::writeFile;

class MimeApps : public ::testing::Test {
protected:
    MimeApps()
    {
        qputenv("XDG_CONFIG_DIRS", home.filePath(u"etc-xdg"_s).toUtf8());
        qputenv("XDG_DATA_DIRS", home.filePath(u"usr-share"_s).toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
    }

    TempHome home;
    const QString type = u"x-scheme-handler/demo"_s;
    const QString userList = home.configHome() + u"/mimeapps.list"_s;
};

} // namespace

TEST_F(MimeApps, ListsAreReadInTheirOrderAndTheFirstDefaultCounts)
{
    EXPECT_EQ(Platform::MimeApps::lookupFiles().mid(0, 3),
              (QStringList{home.configHome() + u"/test-mimeapps.list"_s, home.configHome() + u"/other-mimeapps.list"_s, userList}));
    EXPECT_TRUE(Platform::MimeApps::defaultHandlers(type).isEmpty());
    writeFile(home.filePath(u"usr-share/applications/mimeapps.list"_s), "[Default Applications]\nx-scheme-handler/demo=system.desktop\n");
    EXPECT_EQ(Platform::MimeApps::defaultHandlers(type), QStringList{u"system.desktop"_s});
    // A key outside the defaults group is no default.
    writeFile(userList, "[Added Associations]\nx-scheme-handler/demo=added.desktop;\n");
    EXPECT_EQ(Platform::MimeApps::defaultHandlers(type), QStringList{u"system.desktop"_s});
    writeFile(home.configHome() + u"/test-mimeapps.list"_s, "[Default Applications]\n x-scheme-handler/demo = a.desktop;b.desktop; \n");
    EXPECT_EQ(Platform::MimeApps::defaultHandlers(type), (QStringList{u"a.desktop"_s, u"b.desktop"_s}));
}

TEST_F(MimeApps, TheDefaultIsAddedOnlyWhereNoneIsSetAndTheRestOfTheListStays)
{
    EXPECT_TRUE(Platform::MimeApps::setDefaultHandlerIfUnset(type, u"demo.desktop"_s));
    EXPECT_EQ(readFile(userList), "[Default Applications]\nx-scheme-handler/demo=demo.desktop\n");
    EXPECT_FALSE(Platform::MimeApps::setDefaultHandlerIfUnset(type, u"again.desktop"_s));

    writeFile(userList, "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\ntext/html=browser.desktop\n");
    EXPECT_TRUE(Platform::MimeApps::setDefaultHandlerIfUnset(type, u"demo.desktop"_s));
    EXPECT_EQ(readFile(userList), "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                              "x-scheme-handler/demo=demo.desktop\ntext/html=browser.desktop\n");

    // Names that could start a line or a key of their own are refused.
    for (const QString &bad : {u"evil.desktop\n[Default Applications]"_s, u"a=b.desktop"_s, u""_s})
        EXPECT_FALSE(Platform::MimeApps::setDefaultHandlerIfUnset(u"x-scheme-handler/other"_s, bad));
    // A list that is no regular file is left alone.
    QFile::remove(userList);
    QDir().mkpath(userList);
    EXPECT_FALSE(Platform::MimeApps::setDefaultHandlerIfUnset(u"x-scheme-handler/other"_s, u"demo.desktop"_s));
}
