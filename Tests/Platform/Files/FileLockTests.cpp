/*
 * Checks the lock file against a real second process and against paths that cannot serve as one.
 * In the first test a child process holds the lock while a thread blocks in the FileLock
 * constructor, and ending the child must let the thread through. The second expects the
 * constructor to throw a FileError that carries the path, and the file behind a link to keep its
 * contents.
 */
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileLock.h"
#include "Support/FileTesting.h"
#include "Support/TestProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace FileTesting {
using namespace Qt::StringLiterals;

TEST(FileLock, WaitsForAnotherProcessAndIsFreedWhenItsHolderDies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"store.lock"_s);
    // flock(1) holds the lock until it is killed, as a crashed writer would.
    auto holder = std::make_unique<TestProcess>(u"flock"_s, QStringList{path, u"-c"_s, u"echo held; exec sleep 600"_s});
    // flock runs its command only once it has the lock, so this output proves the lock is held
    // before the waiter starts.
    ASSERT_TRUE(holder->process().waitForReadyRead(10000));

    // Atomic because the waiter thread sets it while this thread polls it.
    std::atomic_bool acquired = false;
    std::thread waiter([&] {
        const Platform::FileLock lock(path);
        acquired = true;
    });
    // Still waiting while the holder lives; a few scheduling rounds are enough to see that.
    for (int i = 0; i < 20 && !acquired; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(acquired);
    holder.reset(); // SIGKILL: the system drops the lock
    // Join before checking: the thread ends only after the constructor has returned and the flag
    // is set.
    waiter.join();
    EXPECT_TRUE(acquired);

    // One it makes itself is its owner's alone.
    const Platform::FileLock own(dir.filePath(u"own.lock"_s));
    EXPECT_EQ(modeOf(dir.filePath(u"own.lock"_s)), 0600u);
}

TEST(FileLock, RefusesWhatCannotServeAsALockFileAndNamesIt)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"target"_s), "kept");
    makeLink(dir.filePath(u"target"_s), dir.filePath(u"link.lock"_s));
    makeFolder(dir.filePath(u"folder.lock"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.lock"_s)).constData(), 0600), 0);
    QStringList refused{dir.filePath(u"link.lock"_s), dir.filePath(u"folder.lock"_s), dir.filePath(u"pipe.lock"_s)};
    // Giving a file to another user takes root, so the case of a foreign owner is added only then.
    if (::geteuid() == 0) {
        writeFile(dir.filePath(u"foreign.lock"_s));
        ASSERT_EQ(::chown(QFile::encodeName(dir.filePath(u"foreign.lock"_s)).constData(), 65534, 65534), 0);
        refused.append(dir.filePath(u"foreign.lock"_s));
    }
    for (const QString &path : refused) {
        try {
            const Platform::FileLock lock(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const Platform::FileError &error) {
            // The caller must get back the path exactly as passed in, not a resolved one.
            EXPECT_EQ(error.path(), path);
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u"lock file"_s)) << error.what();
        }
    }
    EXPECT_EQ(readFile(dir.filePath(u"target"_s)), QByteArray("kept"));
}

} // namespace FileTesting
