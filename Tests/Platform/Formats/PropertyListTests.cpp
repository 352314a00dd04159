/*
 * Checks property list parsing and writing, per-domain user defaults, and the reading of a
 * bundle's Info.plist. The tests that touch the disk work below a TempHome, created first. Two of
 * them share a pattern: a good file is stored and read back, then replaced by bytes that do not
 * parse, and the same path is read again. Unreadable data should give an empty result.
 */
#include "Platform/System/Bundle.h"
#include "Platform/Formats/PropertyList.h"
#include "Platform/System/UserDefaults.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace PL = Platform::PropertyList;

TEST(PropertyList, RoundTripsEveryValueKindInBothFormats)
{
    // The byte array needs its explicit length of 2: its first byte is zero, so a length taken
    // from the text would be 0.
    const QVariantMap value{
        {QStringLiteral("text"), QStringLiteral("héllo")},
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), qint64(-42)},
        {QStringLiteral("ratio"), 2.5},
        {QStringLiteral("bytes"), QByteArray("\x00\x01", 2)},
        {QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), QVariantMap{{QStringLiteral("k"), qint64(1)}}}},
    };
    for (PL::Format format : {PL::Format::Xml, PL::Format::Binary}) {
        const std::optional<QVariant> parsed = PL::parse(PL::serialize(value, format));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->toMap(), value);
    }
}

TEST(PropertyList, GarbageIsNoPropertyList)
{
    // The last two begin like real property lists: XML that stops after a key, and the binary
    // signature plus three bytes, 11 in all, too short for the 32-byte trailer.
    for (const QByteArray &bad : {QByteArray(), QByteArray("not a plist"), QByteArray("<plist><dict><key>a</key>"),
                                  QByteArray("bplist00\xff\xff\xff")})
        EXPECT_FALSE(PL::parse(bad).has_value()) << bad.toStdString();
}

TEST(UserDefaults, StoresValuesPerDomainAndKeepsACorruptFileAside)
{
    TempHome home;
    Platform::UserDefaults defaults(QStringLiteral("com.example.test"));
    EXPECT_FALSE(defaults.value(QStringLiteral("missing")).isValid());
    ASSERT_TRUE(defaults.setValue(QStringLiteral("language"), QStringLiteral("tr")));
    // A fresh object for the same domain must see the value, so it cannot live in the first object
    // alone.
    EXPECT_EQ(Platform::UserDefaults(QStringLiteral("com.example.test")).value(QStringLiteral("language")),
              QVariant(QStringLiteral("tr")));
    EXPECT_TRUE(defaults.filePath().startsWith(home.configHome() + QStringLiteral("/tavenmoor/defaults/")));
    EXPECT_FALSE(Platform::UserDefaults(QStringLiteral("other")).value(QStringLiteral("language")).isValid());

    QFile file(defaults.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage");
    file.close();
    // The same object held "tr" a moment ago, so this also fails if it answers from a remembered
    // copy.
    EXPECT_FALSE(defaults.value(QStringLiteral("language")).isValid());
    ASSERT_TRUE(defaults.setValue(QStringLiteral("a"), qint64(1)));
    // Writing after the damage must succeed and leave exactly one renamed copy of the garbage
    // beside the new file.
    const QStringList aside = QFileInfo(defaults.filePath()).dir().entryList({QStringLiteral("*.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(defaults.value(QStringLiteral("a")).toLongLong(), 1);
}

TEST(Bundle, ReadsInfoPlistAndFindsItsExecutable)
{
    TempHome home;
    const QString app = home.filePath(QStringLiteral("Sample.app"));
    // Only the folder is made: the executable and Resources paths below are expected although
    // neither exists.
    QDir().mkpath(app + QStringLiteral("/Contents/MacOS"));
    ASSERT_NO_THROW(PL::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.sample")},
                                              {QStringLiteral("CFBundleExecutable"), QStringLiteral("sample")}},
                                  PL::Format::Binary));
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(app);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->isApplicationBundle());
    EXPECT_EQ(bundle->identifier(), QStringLiteral("com.example.sample"));
    EXPECT_EQ(bundle->executablePath(), app + QStringLiteral("/Contents/MacOS/sample"));
    EXPECT_EQ(bundle->resourcesPath(), app + QStringLiteral("/Contents/Resources"));

    QFile::remove(app + QStringLiteral("/Contents/Info.plist"));
    QFile broken(app + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<plist><dict><key>x");
    broken.close();
    // A broken Info.plist still gives a bundle, with empty info; only the missing folder gives
    // none.
    EXPECT_TRUE(Platform::Bundle::open(app)->info().isEmpty());
    EXPECT_FALSE(Platform::Bundle::open(home.filePath(QStringLiteral("Missing.app"))));
}
