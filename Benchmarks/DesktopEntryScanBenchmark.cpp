// The installed-application scan over 500 and 5,000 desktop entries (a few programs shared
// among them, one of them a wrapper script, as on a desktop), inspected into the studio's list.
// Goal: under 200 ms at 500. Beside it, on the same entries, GLib's g_app_info_get_all() called
// once in a fresh process (gappinfo-anchor, built beside this program), as its anchor.
#include "ParvelCore/Runtime/AppCompatibilityDetector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

void write(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A data folder under `root` of `entryCount` entries (share/applications) and the programs
// they run (opt).
void writeEntries(const QString &root, int entryCount)
{
    const QString opt = root + QStringLiteral("/opt");
    write(opt + QStringLiteral("/browser/browser"), "#!/bin/sh\n", true);
    write(opt + QStringLiteral("/browser/resources.pak"), "");
    write(opt + QStringLiteral("/bin/browser"), "#!/bin/sh\nLIBDIR=" + opt.toUtf8() + "/browser\nexec $LIBDIR/browser \"$@\"\n", true);
    write(opt + QStringLiteral("/fox/fox"), "#!/bin/sh\n", true);
    write(opt + QStringLiteral("/fox/application.ini"), "");
    write(opt + QStringLiteral("/fox/omni.ja"), "");
    write(opt + QStringLiteral("/tool/tool"), "#!/bin/sh\n", true);
    const QByteArray programs[] = {opt.toUtf8() + "/bin/browser %U", opt.toUtf8() + "/fox/fox %u",
                                   opt.toUtf8() + "/tool/tool --flag \"a b\" %F"};
    for (int i = 0; i < entryCount; ++i) {
        QByteArray body = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Application " + QByteArray::number(i) +
                          "\nName[tr]=Uygulama " + QByteArray::number(i) + "\nName[de]=Anwendung\nComment=Does things\n"
                          "Icon=app" + QByteArray::number(i) + "\nCategories=Utility;\nMimeType=text/plain;\n"
                          "Exec=" + programs[i % 3] + "\nTerminal=false\n"
                          "\n[Desktop Action New]\nName=New Window\nExec=" + programs[i % 3] + "\n";
        write(root + QStringLiteral("/share/applications/app%1.desktop").arg(i), body);
    }
}

// A home with no bundles and `entryCount` entries.
class Entries {
public:
    explicit Entries(int entryCount) { writeEntries(m_dir.path(), entryCount); }

    // Points this process and its children at these entries.
    void select() const
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("home-share")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("share")).toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

// Each count's entries, written once for the whole run and selected.
const Entries &selectEntries(int count)
{
    static std::map<int, std::unique_ptr<Entries>> written;
    std::unique_ptr<Entries> &entries = written[count];
    if (!entries)
        entries = std::make_unique<Entries>(count);
    entries->select();
    return *entries;
}

void DesktopEntryScan(benchmark::State &state)
{
    selectEntries(int(state.range(0)));
    const QList<InstalledApp> found = AppCompatibilityDetector::scanInstalledApps({}, true);
    if (found.size() != state.range(0) || found.first().engine != DetectedAppEngine::chromium) {
        state.SkipWithError("the scan did not find every entry");
        return;
    }
    for (auto _ : state) {
        const QList<InstalledApp> apps = AppCompatibilityDetector::scanInstalledApps({}, true);
        benchmark::DoNotOptimize(apps.size());
    }
}
BENCHMARK(DesktopEntryScan)->Arg(500)->Arg(5000)->ArgName("entries")->Unit(benchmark::kMillisecond);

// The anchor's own time for its one call, a process per iteration.
void GAppInfoGetAll(benchmark::State &state)
{
    selectEntries(int(state.range(0)));
    const QString anchor = QCoreApplication::applicationDirPath() + QStringLiteral("/gappinfo-anchor");
    for (auto _ : state) {
        QProcess process;
        process.start(anchor, {});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("gappinfo-anchor did not run");
            return;
        }
        const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split('\t');
        if (fields.value(0).toLongLong() < state.range(0)) {
            state.SkipWithError("GLib did not list every entry");
            return;
        }
        state.SetIterationTime(fields.value(1).toDouble() / 1e3);
    }
}
BENCHMARK(GAppInfoGetAll)->Arg(500)->Arg(5000)->ArgName("entries")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// `--write-entries COUNT FOLDER` only writes the entries (for the other benchmarks' homes).
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--write-entries") == 0) {
        writeEntries(QString::fromLocal8Bit(argv[3]), QByteArray(argv[2]).toInt());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
