// A writer killed at any moment of a save never leaves a truncated or empty clones.json.
#include "../ModelTesting.h"

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Support/Programs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

TEST(StoreAtomicity, KilledWriterNeverLeavesAPartialFile)
{
    // Many short saves rather than a few long ones: each kill has a fair chance of landing
    // while the bytes are being written.
    constexpr int cloneCount = 300;
    // Each round starts a writer and waits for its first synced save, which is slow on a busy disk.
    constexpr int kills = 40;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(u"clones.json"_s);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(0, 100);

    for (int kill = 0; kill < kills; ++kill) {
        QProcess writer;
        writer.start(TestPrograms::path(u"store-writer"_s), {root.path(), QString::number(cloneCount)});
        ASSERT_TRUE(writer.waitForStarted()) << writer.errorString().toStdString();
        // Kill inside the save loop, not during start-up: wait for its first save.
        ASSERT_TRUE(writer.waitForReadyRead(120000)) << "the writer never saved";
        QThread::msleep(pause(random));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished());

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "kill " << kill << ", seed " << seed;
        const QByteArray bytes = file.readAll();
        QList<CloneInstance> clones;
        ASSERT_NO_THROW(clones = Json::records<CloneInstance>(Json::parse(bytes), CloneInstance::fromJson))
            << "kill " << kill << ", seed " << seed << ", " << bytes.size() << " bytes";
        ASSERT_EQ(clones.size(), cloneCount);
        EXPECT_EQ(clones.last().id, QUuid(u"00000000-0000-4000-8000-%1"_s.arg(cloneCount - 1, 12, 10, QLatin1Char('0'))));
        // Every clone comes from the same save.
        for (const CloneInstance &clone : clones)
            ASSERT_EQ(clone.launchCount, clones.first().launchCount);
    }

    // What the killed saves left behind goes with the next save, once it is old enough not
    // to be another writer's.
    const QStringList leftOver = QDir(root.path()).entryList({u"clones.json.??????"_s}, QDir::Files | QDir::Hidden);
    std::printf("%lld killed saves left a temporary file\n", qlonglong(leftOver.size()));
    for (const QString &name : leftOver) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120), QFileDevice::FileModificationTime));
    }
    ParvelStore(root.path()).saveClones({});
    EXPECT_TRUE(QDir(root.path()).entryList({u"clones.json.??????"_s}, QDir::Files | QDir::Hidden).isEmpty());
}
