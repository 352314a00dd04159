/*
 * Checks that text of all kinds survives being written to a desktop entry and read back, that the
 * parser and the Exec splitter keep their quoting rules, and that application bundles are
 * registered and removed again. The awkward texts run through three tests: read back by a helper
 * from the test support, read back by the Platform reader, and used as a bundle's display name.
 * What should come back is computed by one shared function, because some characters are dropped on
 * writing. Tests that touch the disk work inside a TempHome, where the registry's entries are
 * expected.
 */
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Formats/DesktopEntry.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Icns.h"
#include "Platform/Formats/PropertyList.h"
#include "Support/DesktopFiles.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Names and paths that try every trick a desktop entry line could fall for.
const QStringList awkwardTexts{
    u"Work Mail"_s,
    u"Line one\nExec=/bin/rm -rf ~"_s,
    u"  leading spaces"_s,
    u"back\\slash and \\n literal"_s,
    u"quote \" back`tick $HOME %U 100%"_s,
    u"tab\there\rreturn"_s,
    u"bell\x07 and \x1b escape"_s,
    u"semi;colon [group] key=value #hash"_s,
    u"Türkçe ğüşiöç 日本語 🎉"_s,
    u"separator\u2028line"_s,
};

// Gives the text a reader should see after writing: control characters vanish except newline, tab
// and carriage return, and so does the line separator U+2028. For example "separator", U+2028,
// "line" comes back as "separatorline".
QString expectedReadBack(const QString &text)
{
    QString out;
    // U+2028 needs a test of its own because Unicode files it under separators, not under control
    // characters. The two halves of an emoji are neither, so they pass through one after the other
    // and stay together.
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control || c == u'\n' || c == u'\t' || c == u'\r')
            if (c != QChar::LineSeparator)
                out += c;
    return out;
}

} // namespace

TEST(DesktopEntry, EscapedValuesReadBackAndValidate)
{
    const TempHome home;
    for (const QString &text : awkwardTexts) {
        SCOPED_TRACE(text.toStdString());
        Platform::DesktopEntry entry;
        entry.set(u"Type"_s, u"Application"_s)
            .set(u"Name"_s, text)
            .setExec({u"/opt/My App/bin/run"_s, text}, u"%U"_s)
            .set(u"Comment"_s, u"About "_s + text)
            .setBoolean(u"Terminal"_s, false);
        const QString path = home.filePath(u"check.desktop"_s);
        ASSERT_NO_THROW(Platform::writeFileAtomically(path, entry.toBytes()));

        const auto values = DesktopFiles::read(path);
        // The helper reports lines it cannot read under this key, so its absence means that each
        // line was well formed.
        EXPECT_FALSE(values.contains(u"!malformed"_s)) << values.value(u"!malformed"_s).toStdString();
        // A line break let through unescaped would begin a line of its own, as the text with
        // "Exec=/bin/rm" tries to do. The list is in sorted order, as the map returns its keys.
        EXPECT_EQ(values.keys(), (QStringList{u"Comment"_s, u"Exec"_s, u"Name"_s, u"Terminal"_s, u"Type"_s}));
        EXPECT_EQ(values.value(u"Name"_s), expectedReadBack(text));
        // The text must remain a single argument, with the percent signs inside it literal, while
        // the trailing %U stays a field code.
        EXPECT_EQ(DesktopFiles::execArguments(values.value(u"Exec"_s)),
                  (QStringList{u"/opt/My App/bin/run"_s, expectedReadBack(text), u"%U"_s}));
        EXPECT_EQ(DesktopFiles::validationErrors(path).toStdString(), "");
    }
}

TEST(DesktopEntry, WrittenEntriesReadBackThroughTheReader)
{
    for (const QString &text : awkwardTexts) {
        SCOPED_TRACE(text.toStdString());
        Platform::DesktopEntry entry;
        entry.set(u"Name"_s, text).setExec({u"/opt/My App/bin/run"_s, text}, u"%U"_s);
        const auto file = Platform::DesktopEntryFile::parse(entry.toBytes());
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->value(u"Name"_s), expectedReadBack(text));
        // A refused line becomes an empty list here, so the size check below stops the test before
        // any word is accessed.
        QStringList words = Platform::DesktopEntryFile::splitExec(file->value(u"Exec"_s)).value_or(QStringList());
        ASSERT_EQ(words.size(), 3);
        // The splitter leaves a doubled percent sign doubled, so that it stays distinct from a
        // field code; the test halves it before comparing. "100%" is written as "100%%" and split
        // as "100%%".
        EXPECT_EQ(words[1].replace(u"%%"_s, u"%"_s), expectedReadBack(text));
        EXPECT_EQ(words.at(2), u"%U"_s);
    }
}

TEST(DesktopEntryFile, KeysGroupsAndLocales)
{
    // One text gathers the irregularities a reader must accept: a comment and a blank line before
    // the group, a CRLF ending, spaces around the equals sign, a repeated key and a second group.
    const auto file = Platform::DesktopEntryFile::parse("# comment\n\n[Desktop Entry]\r\nName = Viewer \nName[tr_TR]=Görüntüleyici\n"
                                                        "Name[tr]=Gösterici\nName=Second\nNoDisplay=true\nHidden=1\n"
                                                        "Categories=A;B\\;C;;D\nComment=a\\sb\\tc\\\\d\n"
                                                        "[Desktop Action New]\nName=Action\nExec=other\n");
    ASSERT_TRUE(file.has_value());
    // Of the repeated key the first value counts, and the Name in the action group does not reach
    // this one.
    EXPECT_EQ(file->value(u"Name"_s), u"Viewer"_s);
    EXPECT_EQ(file->localizedValue(u"Name"_s, Platform::DesktopEntryFile::localeVariants(u"tr_TR.UTF-8"_s)), u"Görüntüleyici"_s);
    // There is no text for tr_CY, so the lookup falls back to plain tr.
    EXPECT_EQ(file->localizedValue(u"Name"_s, Platform::DesktopEntryFile::localeVariants(u"tr_CY"_s)), u"Gösterici"_s);
    EXPECT_EQ(file->localizedValue(u"Name"_s, {}), u"Viewer"_s);
    EXPECT_TRUE(file->boolean(u"NoDisplay"_s));
    EXPECT_TRUE(file->boolean(u"Hidden"_s));
    // The only Exec line belongs to the action group, so the main group has none.
    EXPECT_FALSE(file->contains(u"Exec"_s));
    // An escaped semicolon belongs to its item and an empty item is dropped: A;B\;C;;D gives A,
    // B;C and D.
    EXPECT_EQ(file->list(u"Categories"_s), (QStringList{u"A"_s, u"B;C"_s, u"D"_s}));
    EXPECT_EQ(file->value(u"Comment"_s), u"a b\tc\\d"_s);
    // Variants run from the most specific to the least, with the encoding removed, and the
    // modifier is tried before the form without it.
    EXPECT_EQ(Platform::DesktopEntryFile::localeVariants(u"sr_RS.UTF-8@latin"_s),
              (QStringList{u"sr_RS@latin"_s, u"sr_RS"_s, u"sr@latin"_s, u"sr"_s}));
    EXPECT_TRUE(Platform::DesktopEntryFile::localeVariants(u"C.UTF-8"_s).isEmpty());

    QString error;
    // In order: a line without an equals sign, an unclosed group header, a key before any group, a
    // space inside a key, and an unclosed locale bracket.
    for (const QByteArray &broken : {QByteArray("[Desktop Entry]\nName=x\njust words\n"), QByteArray("[Desktop Entry\nName=x\n"),
                                     QByteArray("Name=x\n"), QByteArray("[Desktop Entry]\nNa me=x\n"),
                                     QByteArray("[Desktop Entry]\nName[tr=x\n")}) {
        SCOPED_TRACE(broken.toStdString());
        EXPECT_EQ(Platform::DesktopEntryFile::parse(broken, &error), std::nullopt);
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DesktopEntryFile, ExecIsSplitByTheQuotingRules)
{
    struct Case {
        QString exec;
        // No value means that the whole line is refused; an empty string inside the list is a
        // real, empty argument.
        std::optional<QStringList> words;
    };
    // Quotes join with the text next to them, so x"y z" is the one word "xy z". Field codes stay
    // in the words for a later step, but %v, %m and unknown ones such as %z disappear along with
    // the word they made up, and a lone percent sign at the end comes back doubled. A field code
    // inside quotes or after a backslash refuses the line, while a doubled percent sign in quotes
    // is accepted.
    const QList<Case> cases{
        {u"app"_s, QStringList{u"app"_s}},
        {u"  /usr/bin/app   --flag  %U "_s, QStringList{u"/usr/bin/app"_s, u"--flag"_s, u"%U"_s}},
        {u"\"/opt/My App/run\" \"a \\\"b\\\" \\$c \\\\d \\`e\" %f"_s,
         QStringList{u"/opt/My App/run"_s, u"a \"b\" $c \\d `e"_s, u"%f"_s}},
        {u"app --file=%f --name %c %i %k 100%%"_s,
         QStringList{u"app"_s, u"--file=%f"_s, u"--name"_s, u"%c"_s, u"%i"_s, u"%k"_s, u"100%%"_s}},
        {u"app \"100%%\" x\"y z\""_s, QStringList{u"app"_s, u"100%%"_s, u"xy z"_s}},
        {u"app %d %D %n %N %v %m"_s, QStringList{u"app"_s, u"%d"_s, u"%D"_s, u"%n"_s, u"%N"_s}},
        {u"app \"\""_s, QStringList{u"app"_s, u""_s}},
        // As GLib reads them: single quotes keep everything, a backslash keeps the next
        // character, a "#" that begins a word ends the line, unknown codes leave nothing.
        {u"sh -c 'exec prog \"$@\" \\x' sq %F"_s, QStringList{u"sh"_s, u"-c"_s, u"exec prog \"$@\" \\x"_s, u"sq"_s, u"%F"_s}},
        {u"app a\\ b \\\"c\\\\ 'd''e' #rest"_s, QStringList{u"app"_s, u"a b"_s, u"\"c\\"_s, u"de"_s}},
        {u"app x#y \"a\\qb\" ''"_s, QStringList{u"app"_s, u"x#y"_s, u"a\\qb"_s, u""_s}},
        {u"app %z %v %m %"_s, QStringList{u"app"_s, u"%%"_s}},
        {u"app %f %U --all=%U '100%%'"_s, QStringList{u"app"_s, u"%f"_s, u"%U"_s, u"--all=%U"_s, u"100%%"_s}},
        // Faults: each leaves the entry out.
        {u"app \"open"_s, std::nullopt},
        {u"app 'open"_s, std::nullopt},
        {u"app open\\"_s, std::nullopt},
        {u"app \"%U\""_s, std::nullopt},
        {u"app '--file=%f'"_s, std::nullopt},
        {u"app \\%c"_s, std::nullopt},
        {u"#app"_s, std::nullopt},
        {u"   "_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exec.toStdString());
        QString error;
        EXPECT_EQ(Platform::DesktopEntryFile::splitExec(c.exec, &error), c.words);
        // The error text is filled exactly when the line is refused.
        EXPECT_EQ(error.isEmpty(), c.words.has_value());
    }
}

TEST(DesktopEntry, LaterValuesReplaceEarlierOnesInPlace)
{
    Platform::DesktopEntry entry;
    entry.set(u"Name"_s, u"One"_s).set(u"Type"_s, u"Application"_s).set(u"Name"_s, u"Two"_s);
    // Name keeps its first position and takes the second value, so setting a key again neither
    // reorders the entry nor repeats the line.
    EXPECT_EQ(entry.toBytes(), "[Desktop Entry]\nName=Two\nType=Application\n");
    // Inside the quotes a double quote, backtick, dollar sign and backslash each get a backslash,
    // and a percent sign is doubled so that %f is not taken for a field code.
    EXPECT_EQ(Platform::DesktopEntry::quoteExecArgument(u"a\"b`c$d\\e%f"_s), u"\"a\\\"b\\`c\\$d\\\\e%%f\""_s);
}

TEST(ApplicationRegistry, RegistersABundleAndRemovesItsEntry)
{
    const TempHome home;
    for (const QString &name : awkwardTexts) {
        SCOPED_TRACE(name.toStdString());
        // Bundle folders cannot hold every character; the displayed name can.
        const QString bundle = home.filePath(u"Apps/Clone.app"_s);
        // Every round uses the same bundle path, so what an earlier round may have left is cleared
        // first.
        QDir(bundle).removeRecursively();
        QDir().mkpath(bundle + u"/Contents/MacOS"_s);
        QDir().mkpath(bundle + u"/Contents/Resources"_s);
        // The executable's name has a space and a dollar sign, which the Exec line must carry
        // without splitting or expanding them.
        Platform::PropertyList::writeFile(bundle + u"/Contents/Info.plist"_s,
                                          QVariantMap{{u"CFBundleDisplayName"_s, name},
                                                      {u"CFBundleExecutable"_s, u"Run $me"_s},
                                                      {u"CFBundleIconFile"_s, u"AppIcon"_s}});
        // The first 24 bytes of a PNG: signature, chunk length, IHDR, then width and height of 256
        // each. The length is given explicitly because the literal contains zero bytes, at which a
        // plain C string would end.
        QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\1\0\0\0\1\0", 24);
        Platform::writeFileAtomically(bundle + u"/Contents/Resources/AppIcon.icns"_s,
                                      Platform::Icns::encode({{"ic08", png}}));

        ASSERT_TRUE(Platform::ApplicationRegistry::registerBundle(bundle));
        const QString entryPath = Platform::ApplicationRegistry::entryPath(bundle);
        EXPECT_TRUE(entryPath.startsWith(home.dataHome() + u"/applications/"_s));
        const auto values = DesktopFiles::read(entryPath);
        EXPECT_FALSE(values.contains(u"!malformed"_s));
        // Spaces at the ends of the display name are expected to be gone here, unlike in the plain
        // value test: "  leading spaces" becomes "leading spaces".
        EXPECT_EQ(values.value(u"Name"_s), expectedReadBack(name).trimmed());
        const QString executable = bundle + u"/Contents/MacOS/Run $me"_s;
        EXPECT_EQ(DesktopFiles::execArguments(values.value(u"Exec"_s)), (QStringList{executable, u"%U"_s}));
        EXPECT_EQ(values.value(u"TryExec"_s), executable);
        EXPECT_EQ(values.value(u"Icon"_s), Platform::ApplicationRegistry::iconPath(bundle));
        QFile icon(values.value(u"Icon"_s));
        ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
        // The icon file holds exactly the PNG that was packed into the icns file, not a converted
        // copy.
        EXPECT_EQ(icon.readAll(), png);
        EXPECT_EQ(DesktopFiles::validationErrors(entryPath).toStdString(), "");

        // The entry goes with the registration, also once the bundle itself is gone.
        QDir(bundle).removeRecursively();
        // With the bundle gone, the entry and icon must be found from the bundle's path alone.
        EXPECT_TRUE(Platform::ApplicationRegistry::unregisterBundle(bundle));
        EXPECT_FALSE(QFileInfo::exists(entryPath));
        EXPECT_FALSE(QFileInfo::exists(Platform::ApplicationRegistry::iconPath(bundle)));
    }
}

TEST(ApplicationRegistry, RefusesWhatIsNoBundle)
{
    const TempHome home;
    const QString plainFolder = home.filePath(u"Folder"_s);
    QDir().mkpath(plainFolder);
    const QString noExecutable = home.filePath(u"NoExe.app"_s);
    // The folder has the right name and a Contents folder but no Info.plist, so nothing names a
    // program to start.
    QDir().mkpath(noExecutable + u"/Contents"_s);
    for (const QString &path : {home.filePath(u"Missing.app"_s), plainFolder, noExecutable}) {
        EXPECT_FALSE(Platform::ApplicationRegistry::registerBundle(path)) << path.toStdString();
        // A refused registration must not leave an entry behind.
        EXPECT_FALSE(QFileInfo::exists(Platform::ApplicationRegistry::entryPath(path)));
    }
    // Two paths of one bundle, written differently, share one entry.
    EXPECT_EQ(Platform::ApplicationRegistry::entryPath(home.filePath(u"A/../B.app"_s)),
              Platform::ApplicationRegistry::entryPath(home.filePath(u"B.app"_s)));
}

// A program whose path an Exec line would have to quote is named through a link in a folder
// whose path needs no quotes; a plain path is named as it is; a link folder that itself
// needs quotes makes no link.
TEST(ApplicationRegistry, AProgramPathThatNeedsQuotesIsNamedThroughALink)
{
    const TempHome home;
    const QString links = home.filePath(u"links"_s);
    const QString plain = home.filePath(u"bin/run"_s);
    EXPECT_EQ(Platform::ApplicationRegistry::execProgram(plain, links, u"run-link"_s), plain);
    // A plain path needs no link, so the link folder must not even be created.
    EXPECT_FALSE(QFileInfo::exists(links));
    // One path with a space and one with an apostrophe, a dollar sign and parentheses. Both rounds
    // ask for the same link name, so the second has to point the existing link at the new program.
    for (const QString &awkward : {home.filePath(u"My Apps/run"_s), home.filePath(u"it's $(here)/run"_s)}) {
        SCOPED_TRACE(awkward.toStdString());
        QDir().mkpath(QFileInfo(awkward).path());
        QFile file(awkward);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const QString named = Platform::ApplicationRegistry::execProgram(awkward, links, u"run-link"_s);
        EXPECT_EQ(named, links + u"/run-link"_s);
        EXPECT_EQ(Platform::linkTarget(named), awkward);
        EXPECT_FALSE(Platform::DesktopEntry::needsExecQuotes(named));
        // The folder name contains a space, so a link there would need quotes as well; the
        // program's own path comes back unchanged.
        EXPECT_EQ(Platform::ApplicationRegistry::execProgram(awkward, home.filePath(u"spaced links"_s), u"run-link"_s), awkward);
    }
}
