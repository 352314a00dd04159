#include "Platform/Desktop/MimeApps.h"
#include "Support/FileTesting.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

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

namespace {

// A desktop of the test's own, read by the real GLib (`gio mime`) and the real xdg-mime in its
// generic mode: system entries and caches under usr-share, the user's under the data home.
class MimeAppsOffers : public ::testing::Test {
protected:
    MimeAppsOffers()
    {
        for (const char *name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
            saved.append({name, qgetenv(name)});
        qputenv("XDG_CONFIG_DIRS", home.filePath(u"etc-xdg"_s).toUtf8());
        qputenv("XDG_DATA_DIRS", home.filePath(u"usr-share"_s).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        // The clone: no MimeType of its own, as the registry writes it.
        entry(userApplications, u"clone.desktop"_s, {});
        entry(userApplications, u"clone2.desktop"_s, {});
    }
    ~MimeAppsOffers() override
    {
        for (const auto &[name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    static void entry(const QString &folder, const QString &id, const QString &types, const QString &exec = u"/bin/true %U"_s)
    {
        writeFile(folder + u'/' + id, ("[Desktop Entry]\nType=Application\nName=" + id + u"\nExec="_s + exec +
                                       (types.isEmpty() ? QString() : u"\nMimeType="_s + types) + u'\n')
                                          .toUtf8());
    }
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // GLib's default and its list of the type's applications, and xdg-mime's default.
    struct Seen {
        QString glibDefault;
        QStringList registered;
        QString xdgDefault;
        bool operator==(const Seen &) const = default;
    };
    Seen seen(const QString &type) const
    {
        const QStringList lines = run(u"gio"_s, {u"mime"_s, type}).split(u'\n');
        Seen result{lines.value(0), {}, run(u"/usr/bin/xdg-mime"_s, {u"query"_s, u"default"_s, type})};
        const qsizetype start = lines.indexOf(u"Registered applications:"_s);
        for (qsizetype i = start + 1; start >= 0 && i < lines.size() && lines[i].startsWith(u'\t'); ++i)
            result.registered.append(lines[i].trimmed());
        return result;
    }
    static Seen withoutClones(Seen seen)
    {
        seen.registered.removeIf([](const QString &id) { return id.startsWith(u"clone"_s); });
        return seen;
    }

    TempHome home;
    QList<std::pair<const char *, QByteArray>> saved;
    const QString userApplications = home.dataHome() + u"/applications"_s;
    const QString systemApplications = home.filePath(u"usr-share/applications"_s);
    const QString dataList = userApplications + u"/mimeapps.list"_s;
};

} // namespace

// Offering a clone for a type changes no default, whatever set it (a user's choice, a user's
// own entry, an added association, a stale default, the system's cache) or when none is set;
// GLib lists the clone among the type's applications, after the ones it had; taking the
// offer back leaves the lists as they were, byte for byte.
TEST_F(MimeAppsOffers, AnOfferChangesNoDefaultAndItsWithdrawalLeavesTheListsAsTheyWere)
{
    if (QStandardPaths::findExecutable(u"gio"_s).isEmpty() || !QFile::exists(u"/usr/bin/xdg-mime"_s))
        GTEST_SKIP() << "gio or xdg-mime is not installed";
    const QString type = u"application/x-parvel-demo"_s;
    entry(systemApplications, u"viewer.desktop"_s, type + u';');
    entry(systemApplications, u"second.desktop"_s, type + u';');
    writeFile(systemApplications + u"/mimeinfo.cache"_s,
              ("[MIME Cache]\n" + type + "=gone.desktop;viewer.desktop;second.desktop;\n").toUtf8());
    const QString userConfig = home.configHome() + u"/mimeapps.list"_s;
    const struct {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"the system's cache only", [] {}},
        {"a user's default", [&] { writeFile(userConfig, ("[Default Applications]\n" + type + "=second.desktop\n").toUtf8()); }},
        {"a stale default", [&] { writeFile(userConfig, ("[Default Applications]\n" + type + "=missing.desktop\n").toUtf8()); }},
        {"a user's added association", [&] { writeFile(userConfig, ("[Added Associations]\n" + type + "=second.desktop;\n").toUtf8()); }},
        {"a user's own entry", [&] {
             entry(userApplications, u"mine.desktop"_s, type + u';');
             writeFile(userApplications + u"/mimeinfo.cache"_s, ("[MIME Cache]\n" + type + "=mine.desktop;\n").toUtf8());
         }},
        {"the user's own lines in the data list", [&] {
             writeFile(dataList, ("# kept\n[Default Applications]\ntext/html=browser.desktop\n\n[Added Associations]\n" + type +
                                  " = second.desktop;\nimage/png=viewer.desktop;\n").toUtf8());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &file : {userConfig, dataList, userApplications + u"/mimeinfo.cache"_s})
            QFile::remove(file);
        QFile::remove(userApplications + u"/mine.desktop"_s);
        c.arrange();
        const QByteArray listBefore = readFile(dataList);
        const bool listExisted = QFile::exists(dataList);
        const Seen before = seen(type);
        ASSERT_FALSE(before.registered.isEmpty());

        EXPECT_EQ(Platform::MimeApps::offer(u"clone.desktop"_s, {type}, false), QStringList{type});
        EXPECT_EQ(Platform::MimeApps::offer(u"clone2.desktop"_s, {type, u"application/x-nobody-opens"_s}, true),
                  QStringList{type});
        const Seen offered = seen(type);
        EXPECT_EQ(withoutClones(offered), before);
        EXPECT_EQ(offered.registered.mid(before.registered.size()), (QStringList{u"clone.desktop"_s, u"clone2.desktop"_s}));
        EXPECT_TRUE(Platform::MimeApps::associatedHandlers(type).endsWith(u"clone2.desktop"_s));

        Platform::MimeApps::withdraw(u"clone.desktop"_s);
        EXPECT_EQ(seen(type).registered, before.registered + QStringList{u"clone2.desktop"_s});
        Platform::MimeApps::withdraw(u"clone2.desktop"_s);
        EXPECT_EQ(seen(type), before);
        EXPECT_EQ(QFile::exists(dataList), listExisted);
        EXPECT_EQ(readFile(dataList), listBefore);
    }
    // A type no installed application opens would get the clone as its default: not offered.
    QFile::remove(dataList);
    const Seen nobody = seen(u"application/x-nobody-opens"_s);
    EXPECT_TRUE(Platform::MimeApps::offer(u"clone.desktop"_s, {u"application/x-nobody-opens"_s}, false).isEmpty());
    EXPECT_EQ(seen(u"application/x-nobody-opens"_s), nobody);
    EXPECT_FALSE(QFile::exists(dataList));
}

// A clone that takes addresses is not offered for a document type whose openers take only
// files: GLib asks for one taking addresses when the document is remote, and would find the
// clone first.
TEST_F(MimeAppsOffers, AnAddressTakingCloneIsNotOfferedWhereNoOpenerTakesAddresses)
{
    const QString type = u"application/x-parvel-files"_s;
    entry(systemApplications, u"files.desktop"_s, type + u';', u"/bin/true %F"_s);
    writeFile(systemApplications + u"/mimeinfo.cache"_s, ("[MIME Cache]\n" + type + "=files.desktop;\n").toUtf8());
    EXPECT_TRUE(Platform::MimeApps::offer(u"clone.desktop"_s, {type}, true).isEmpty());
    EXPECT_EQ(Platform::MimeApps::offer(u"clone.desktop"_s, {type}, false), QStringList{type});
    EXPECT_EQ(Platform::MimeApps::associatedHandlers(type), (QStringList{u"files.desktop"_s, u"clone.desktop"_s}));
}
