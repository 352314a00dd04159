#include "Support/ArchiveTesting.h"
#include "../ModelTesting.h"

#include "ParvelCore/Builder/CloneArchiveService.h"
#include "Platform/Formats/ZipArchiveReader.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
namespace ArchiveTesting {
using FileTesting::readFile;
using FileTesting::writeFile;

namespace {

class CloneArchiveExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clone.id = QUuid(u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s);
        clone.name = u"Work Mail"_s;
        clone.profileDirectoryPath = home.filePath(u"ParvelData/Work Mail-6f1c2b9a"_s);
        clone.createdAt = *Json::parseDate(u"2025-03-14T09:26:53Z"_s);
    }

    QString profile(const QString &relative = {}) const
    {
        return relative.isEmpty() ? clone.profileDirectoryPath : clone.profileDirectoryPath + u'/' + relative;
    }

    // The archive's entry names, as the system's own unzip lists them.
    static QStringList listed(const QString &archive)
    {
        VantoProcessOptions options;
        options.captureFullStdout = true;
        const VantoProcessResult result = VantoProcessRunner::run(u"/usr/bin/unzip"_s, {u"-Z1"_s, archive}, options);
        EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        QStringList names = result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
        names.sort();
        return names;
    }

    // Unpacked by the system's unzip into a fresh folder.
    QString unpacked(const QString &archive)
    {
        const QString folder = home.filePath(u"unpacked-%1"_s.arg(++unpackCount));
        QDir().mkpath(folder);
        const VantoProcessResult result = VantoProcessRunner::run(u"/usr/bin/unzip"_s, {u"-q"_s, archive, u"-d"_s, folder});
        EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        return folder;
    }

    TempHome home;
    CloneInstance clone;
    int unpackCount = 0;
};

} // namespace

TEST_F(CloneArchiveExportTest, ProfileDataWithoutLinksMarkerOrPreviews)
{
    writeFile(profile(u"Default/Cookies"_s), "cookie jar");
    writeFile(profile(u"Default/Local Storage/leveldb/000003.log"_s), QByteArray(300000, 'x'));
    writeFile(profile(u".hidden"_s), "hidden");
    writeFile(profile(u".parvel-profile"_s), "6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D");
    writeFile(profile(u"preview.png"_s), "png");
    writeFile(profile(u"Default/preview.png"_s), "png");
    writeFile(profile(u"Default/.parvel-profile"_s), "marker");
    QDir().mkpath(profile(u"Empty"_s));
    writeFile(home.filePath(u"Documents/secret.txt"_s), "only reachable through a link");
    ASSERT_TRUE(QFile::link(home.filePath(u"Documents"_s), profile(u"Home-Documents"_s)));
    ASSERT_TRUE(QFile::link(home.filePath(u"Documents/secret.txt"_s), profile(u"Default/secret-link"_s)));
    ASSERT_TRUE(QFile::link(home.filePath(u"nowhere"_s), profile(u"dangling"_s)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(profile(u"pipe"_s)).constData(), 0600), 0);
    ::chmod(QFile::encodeName(profile(u"Default/Cookies"_s)).constData(), 0600);

    const QString archive = home.filePath(u"Desktop/Work Mail.parvel.zip"_s);
    QList<int> steps;
    const CloneArchiveService::ExportResult result =
        CloneArchiveService::exportClone(clone, archive, true, [&](int step, int count, const QString &) {
            steps.append(step);
            EXPECT_EQ(count, 3);
        });

    EXPECT_EQ(result.archivePath, archive);
    EXPECT_EQ(result.archiveBytes, quint64(QFileInfo(archive).size()));
    EXPECT_GT(result.archiveBytes, 0u);
    EXPECT_EQ(result.copiedFileCount, 3);
    EXPECT_EQ(result.skippedSymlinkCount, 3);
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));

    const QStringList names = listed(archive);
    ASSERT_FALSE(names.isEmpty());
    const QString top = names.first();
    EXPECT_TRUE(QRegularExpression(u"^parvel-export-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/$"_s)
                    .match(top)
                    .hasMatch())
        << top.toStdString();
    QStringList expected{u""_s,
                         u"clone-manifest.json"_s,
                         u"profile-data/"_s,
                         u"profile-data/.hidden"_s,
                         u"profile-data/Default/"_s,
                         u"profile-data/Default/Cookies"_s,
                         u"profile-data/Default/Local Storage/"_s,
                         u"profile-data/Default/Local Storage/leveldb/"_s,
                         u"profile-data/Default/Local Storage/leveldb/000003.log"_s,
                         u"profile-data/Empty/"_s};
    for (QString &name : expected)
        name.prepend(top);
    EXPECT_EQ(names, expected);

    // What the system's unzip gets back is byte for byte the profile, modes included.
    const QString folder = unpacked(archive) + u'/' + top + u"profile-data"_s;
    EXPECT_EQ(filesBelow(folder), (QMap<QString, QByteArray>{{u".hidden"_s, "hidden"},
                                                              {u"Default/Cookies"_s, "cookie jar"},
                                                              {u"Default/Local Storage/leveldb/000003.log"_s, QByteArray(300000, 'x')}}));
    EXPECT_EQ(QFileInfo(folder + u"/Default/Cookies"_s).permissions() & 0x0777, QFileDevice::Permissions(0x0600));
    EXPECT_TRUE(QFileInfo(folder + u"/Empty"_s).isDir());
}

TEST_F(CloneArchiveExportTest, ManifestHoldsTheWholeRecord)
{
    clone.webURL = u"https://mail.example.org"_s;
    clone.notes = u"Çalışma"_s;
    const QString archive = home.filePath(u"backup.zip"_s);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    CloneArchiveService::exportClone(clone, archive, false);

    const QString folder = unpacked(archive);
    const QStringList tops = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(tops.size(), 1);
    const QByteArray bytes = readFile(folder + u'/' + tops.first() + u"/clone-manifest.json"_s);
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(object.keys(), (QStringList{u"clone"_s, u"exportedAt"_s, u"includesProfileData"_s, u"schemaVersion"_s}));
    EXPECT_EQ(object.value(u"schemaVersion"_s).toInteger(), 1);
    EXPECT_EQ(object.value(u"includesProfileData"_s).toBool(true), false);
    const std::optional<QDateTime> exportedAt = Json::parseDate(object.value(u"exportedAt"_s).toString());
    ASSERT_TRUE(exportedAt);
    EXPECT_GE(*exportedAt, before);
    EXPECT_EQ(bytes, Json::encodePretty(object)) << "pretty-printed with sorted keys";

    const auto manifest = CloneArchiveService::CloneArchiveManifest::decode(bytes);
    EXPECT_EQ(manifest.clone, clone);
}

TEST_F(CloneArchiveExportTest, ConfigOnlyAndMissingProfileCarryNoData)
{
    writeFile(profile(u"Default/Cookies"_s), "cookie jar");
    const QString configOnly = home.filePath(u"config-only.zip"_s);
    const auto first = CloneArchiveService::exportClone(clone, configOnly, false);
    EXPECT_EQ(first.copiedFileCount, 0);
    EXPECT_EQ(first.skippedSymlinkCount, 0);
    EXPECT_EQ(listed(configOnly).size(), 2);

    clone.profileDirectoryPath = home.filePath(u"ParvelData/never made"_s);
    const QString missing = home.filePath(u"missing.zip"_s);
    const auto second = CloneArchiveService::exportClone(clone, missing, true);
    EXPECT_EQ(second.copiedFileCount, 0);
    const QStringList names = listed(missing);
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.last().endsWith(u"/clone-manifest.json"_s));
    const QString folder = unpacked(missing);
    const QByteArray bytes = readFile(folder + u'/' + names.last());
    EXPECT_TRUE(CloneArchiveService::CloneArchiveManifest::decode(bytes).includesProfileData);
}

TEST_F(CloneArchiveExportTest, ReplacesFilesButNeverFolders)
{
    const QString archive = home.filePath(u"out/backup.zip"_s);
    writeFile(archive, "old archive");
    CloneArchiveService::exportClone(clone, archive, false);
    EXPECT_TRUE(readFile(archive).startsWith("PK"));
    EXPECT_EQ(QDir(home.filePath(u"out"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"backup.zip"_s});

    // A folder at the destination stays whole and the export fails.
    const QString folder = home.filePath(u"out/folder.zip"_s);
    writeFile(folder + u"/keep.txt"_s, "keep");
    try {
        CloneArchiveService::exportClone(clone, folder, false);
        ADD_FAILURE() << "exported over a folder";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error.kind(), ParvelError::Kind::bundleCreationFailed);
        EXPECT_TRUE(error.localizedDescription(VantoLanguage::en)
                        .startsWith(u"Failed to assemble the clone application bundle: Archive export failed: "_s));
        EXPECT_TRUE(error.payload().contains(u"is a folder"_s)) << error.payload().toStdString();
    }
    EXPECT_EQ(readFile(folder + u"/keep.txt"_s), "keep");

    // A link at the destination is replaced itself; what it points at is left alone.
    const QString target = home.filePath(u"elsewhere.zip"_s);
    writeFile(target, "somebody else's");
    const QString link = home.filePath(u"out/link.zip"_s);
    ASSERT_TRUE(QFile::link(target, link));
    CloneArchiveService::exportClone(clone, link, false);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), "somebody else's");
}

} // namespace ArchiveTesting
