#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(ParvelPaths, FixedLocations)
{
    const TempHome home;
    const QString root = home.dataHome() + u"/Parvel"_s;
    EXPECT_EQ(ParvelPaths::appSupportRoot(), root);
    EXPECT_EQ(ParvelPaths::clonesManifestPath(), root + u"/clones.json"_s);
    EXPECT_EQ(ParvelPaths::groupsManifestPath(), root + u"/groups.json"_s);
    EXPECT_EQ(ParvelPaths::settingsPath(), root + u"/settings.json"_s);
    EXPECT_EQ(ParvelPaths::thumbnailsRoot(), root + u"/Thumbnails"_s);
    EXPECT_EQ(ParvelPaths::legacyAppSupportProfilesRoot(), root + u"/Profiles"_s);
    EXPECT_EQ(ParvelPaths::profilesRoot(), home.path() + u"/ParvelData"_s);
    EXPECT_EQ(ParvelPaths::defaultShortcutsDirectory(), home.path() + u"/Applications/Parvel Apps"_s);
    EXPECT_EQ(ParvelPaths::runtimeRoot(), u"/tmp/parvel-runtime-"_s + QString::number(getuid()));
    EXPECT_STREQ(ParvelPaths::distributedRuntimeChangedNotification, "com.tavenmoor.parvel.runtimeChanged");
    // Nothing is created.
    EXPECT_FALSE(QDir(root).exists());
}

TEST(ParvelPaths, LocationsFollowTheEnvironment)
{
    const TempHome first;
    const QString before = ParvelPaths::appSupportRoot();
    const TempHome second;
    EXPECT_NE(ParvelPaths::appSupportRoot(), before);
    EXPECT_TRUE(ParvelPaths::appSupportRoot().startsWith(second.path()));
}

TEST(ParvelPaths, SanitizeFileName)
{
    struct Case {
        QString input, expected;
    };
    const Case cases[] = {
        {u"  My/App: Beta  "_s, u"My-App- Beta"_s},
        {u"a   b"_s, u"a  b"_s},
        {u"a    b"_s, u"a  b"_s},
        {u" \t\n "_s, u"Cloned App"_s},
        {QString(), u"Cloned App"_s},
        {u"Résumé"_s, u"Résumé"_s},
        {u"/:\\?%*|\"<>"_s, u"----------"_s},
        {u"dots.and-dashes_ok"_s, u"dots.and-dashes_ok"_s},
        {u"\u00A0nbsp\u3000"_s, u"nbsp"_s},
        {QString(100, u'x'), QString(80, u'x')},
        // A cut that ends on a space leaves no space before the suffix.
        {QString(79, u'x') + u" Number 2"_s, QString(79, u'x')},
        {u"Work\nMail"_s, u"Work-Mail"_s},
        {u"tab\there\r\x1b\u2028end"_s, u"tab-here---end"_s},
        // "." and ".." are no names of their own; dots among other characters are.
        {u"."_s, u"Cloned App"_s},
        {u" .. "_s, u"Cloned App"_s},
        {u"....."_s, u"Cloned App"_s},
        {u".hidden"_s, u".hidden"_s},
        {u"v1.0"_s, u"v1.0"_s},
        // Direction overrides, embeddings and isolates and C1 controls are left out, so a name
        // never reads in another order than its characters; the marks of a language stay.
        {u"Evil\u202Egnp.exe"_s, u"Evilgnp.exe"_s},
        {u"\u2066a\u2069 \u202Ab\u202C \u2067c\u2068d"_s, u"a b cd"_s},
        {u"x\u0085y\u009Bz"_s, u"xyz"_s},
        {u"\u200F\u05E9\u05DC\u05D5\u05DD"_s, u"\u200F\u05E9\u05DC\u05D5\u05DD"_s},
        {u"\u202E\u2066"_s, u"Cloned App"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParvelPaths::sanitizeFileName(c.input), c.expected) << c.input.toStdString();
    // At most 80 user-perceived characters, and whole ones: a letter keeps its combining mark.
    QString combining;
    for (int i = 0; i < 90; ++i)
        combining += u"e\u0301"_s;
    const QString cutCombining = ParvelPaths::sanitizeFileName(combining);
    EXPECT_EQ(cutCombining, combining.left(cutCombining.size()));
    EXPECT_EQ(cutCombining.size() % 2, 0);
    EXPECT_LE(cutCombining.size(), 160);

    // Within 255 bytes with the longest suffix the engine adds, cut between whole characters:
    // 80 four-byte emoji, or 80 letters with three combining marks each, would not fit.
    QString emoji, marked;
    for (int i = 0; i < 80; ++i) {
        emoji += u"😀"_s;
        marked += u"e\u0301\u0302\u0303"_s;
    }
    for (const QString &name : {emoji, marked}) {
        const QString cut = ParvelPaths::sanitizeFileName(name);
        EXPECT_TRUE(name.startsWith(cut));
        EXPECT_LE(cut.toUtf8().size() + QByteArray(" (12345).app").size(), 255);
        EXPECT_GT(cut.toUtf8().size(), 223 - 8); // no more than a character short of the limit
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
        boundaries.setPosition(cut.size());
        EXPECT_TRUE(boundaries.isAtBoundary()) << cut.size();
    }
}

TEST(ParvelPaths, Slugify)
{
    struct Case {
        QString input, expected;
    };
    const Case cases[] = {
        {u"Ça va? Déjà vu!"_s, u"ca-va-deja-vu"_s},
        {u"?!.,;"_s, u"clone"_s},
        {QString(), u"clone"_s},
        {u"--Work  Chrome--"_s, u"work-chrome"_s},
        {QString(39, u'a') + u" x"_s, QString(39, u'a') + u'-'},
        {u"Ünlü Şarkı Çalar"_s, u"unlu-sarkı-calar"_s},
        {u"Привет мир"_s, u"привет-мир"_s},
        {u"東京 2024"_s, u"東京-2024"_s},
        {u"a_b.c"_s, u"a-b-c"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParvelPaths::slugify(c.input), c.expected) << c.input.toStdString();
}

TEST(ParvelPaths, ProfileIconAndRuntimeFiles)
{
    const QUuid id(u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s);
    const QString whole = u"6f1c2b9a-0d3e-4a5b-9c7d-8e9f0a1b2c3d"_s;
    EXPECT_EQ(ParvelPaths::profileDirectory(id, u"Work Chrome"_s, u"/p"_s), u"/p/Work Chrome-6f1c2b9a"_s);
    EXPECT_EQ(ParvelPaths::profileDirectory(id, std::nullopt, u"/p"_s), u"/p/"_s + whole);
    EXPECT_EQ(ParvelPaths::profileDirectory(id, u"  \t"_s, u"/p/"_s), u"/p/"_s + whole);
    EXPECT_EQ(ParvelPaths::profileDirectory(QUuid(u"ABCDEF12-0000-4000-8000-000000000000"_s), u"a/b"_s, u"/p"_s),
              u"/p/a-b-abcdef12"_s);
    // A name cannot climb out of the root.
    EXPECT_EQ(ParvelPaths::profileDirectory(id, u"../.."_s, u"/p"_s), u"/p/..-..-6f1c2b9a"_s);
    EXPECT_EQ(ParvelPaths::profileDirectory(id, u".."_s, u"/p"_s), u"/p/"_s + whole);
    EXPECT_EQ(ParvelPaths::previewIconFile(id, u"/t"_s), u"/t/"_s + whole + u".png"_s);
    EXPECT_EQ(ParvelPaths::runtimeFile(id, u"/r"_s), u"/r/"_s + whole + u".json"_s);
}

TEST(ParvelPaths, ProtectedFolders)
{
    const TempHome home;
    const QString h = home.path();
    struct Case {
        QString path;
        bool inside;
    };
    const Case cases[] = {
        {u"~/.local/share/x/Data"_s, true},
        {u"~/Documents/../.local/share/x"_s, true},
        {h + u"//.local/./share/Parvel/Profiles"_s, true},
        {home.dataHome() + u"/Parvel/Profiles/x"_s, true},
        {u"~/.local/share"_s, false},
        {u"~/.local/share/"_s, false},
        {home.dataHome(), false},
        {u"~/ParvelData/x"_s, false},
        {h + u"/.local/shared/x"_s, false},
        {QString(), false},
        // Folders another system keeps for its programs are ordinary folders here.
        {u"~/Library/Containers/x/Data"_s, false},
        {h + u"/Library/Application Support/Parvel/Profiles"_s, false},
        {u"~/Library/Group Containers/x"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParvelPaths::isInsideProtectedAppSupport(c.path), c.inside) << c.path.toStdString();
}

// Texts name the data home the way the user finds it: from the home folder when it is there.
TEST(ParvelPaths, ProtectedFolderAsTextsNameIt)
{
    const TempHome home;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const struct {
        QString dataHome;
        QString shown;
    } cases[] = {
        {home.dataHome(), u"~/.local/share/"_s},
        {home.filePath(u"data/"_s), u"~/data/"_s},
        {home.path() + u"-other/share"_s, home.path() + u"-other/share/"_s},
        {u"/srv/data"_s, u"/srv/data/"_s},
    };
    for (const auto &c : cases) {
        qputenv("XDG_DATA_HOME", c.dataHome.toUtf8());
        EXPECT_EQ(ParvelPaths::protectedAppSupportDisplayPath(), c.shown) << c.dataHome.toStdString();
    }
    qputenv("XDG_DATA_HOME", saved);
}
