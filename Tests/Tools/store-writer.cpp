// store-writer ROOT COUNT
// Saves a list of COUNT clones into ROOT/clones.json over and over (launchCount = round),
// until it is killed or its parent goes away. The clone ids are fixed: 00000000-0000-4000-
// 8000-<index as 12 hex digits>.
//
// store-writer --append ROOT TAG TIMES
// Adds TIMES clones named "TAG <n>" to ROOT/clones.json, each with an update of its own, as
// many processes writing the same store at once do.
//
// store-writer --read ROOT TIMES
// Reads ROOT/clones.json TIMES times through one store and after each read prints a line: the
// number of clones read, then the ids of the process's threads besides its main one.
#include "ParvelCore/Model/ParvelStore.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

#include <unistd.h>

namespace {

int append(const QString &root, const QString &tag, int times)
{
    ParvelStore store(root);
    for (int i = 0; i < times; ++i) {
        CloneInstance clone;
        clone.name = QStringLiteral("%1 %2").arg(tag).arg(i);
        store.updateClones([&clone](QList<CloneInstance> &clones) { clones.append(clone); }, VantoLanguage::en);
    }
    return 0;
}

int saveForever(const QString &root, int count)
{
    QList<CloneInstance> clones;
    for (int i = 0; i < count; ++i) {
        CloneInstance clone;
        clone.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
        clone.name = QStringLiteral("Clone %1").arg(i);
        clone.notes = QString(400, QLatin1Char('n'));
        clone.customArguments = {QStringLiteral("--flag"), QStringLiteral("value with spaces")};
        clones.append(clone);
    }
    ParvelStore store(root);
    const pid_t parent = getppid();
    for (qint64 round = 0; getppid() == parent; ++round) {
        for (CloneInstance &clone : clones)
            clone.launchCount = round;
        store.saveClones(clones);
        if (round == 0) {
            std::printf("saved\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

int readRepeatedly(const QString &root, int times)
{
    ParvelStore store(root);
    const QString main = QString::number(getpid());
    for (int i = 0; i < times; ++i) {
        const qsizetype count = store.loadClones().size();
        QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        threads.removeAll(main);
        std::printf("%lld %s\n", qlonglong(count), qPrintable(threads.join(QLatin1Char(' '))));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--append"))
        return append(args[1], args[2], args[3].toInt());
    if (args.size() == 3 && args[0] == QLatin1String("--read"))
        return readRepeatedly(args[1], args[2].toInt());
    if (args.size() == 2)
        return saveForever(args[0], args[1].toInt());
    return 2;
}
