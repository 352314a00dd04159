// The installed-application scan over 500 desktop entries (a few programs shared among them,
// one of them a wrapper script, as on a desktop), inspected into the studio's list. Goal: under
// 200 ms.
#include "ParvelCore/Runtime/AppCompatibilityDetector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int entryCount = 500;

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

// A home with no bundles, a data folder of 500 entries and the programs they run.
class Entries {
public:
    Entries()
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("home-share")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("share")).toUtf8());
        const QString opt = m_dir.filePath(QStringLiteral("opt"));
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
            write(m_dir.filePath(QStringLiteral("share/applications/app%1.desktop").arg(i)), body);
        }
    }

private:
    QTemporaryDir m_dir;
};

void DesktopEntryScanOf500Entries(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<InstalledApp> apps = AppCompatibilityDetector::scanInstalledApps({}, true);
        benchmark::DoNotOptimize(apps.size());
    }
}
BENCHMARK(DesktopEntryScanOf500Entries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Entries entries;
    const QList<InstalledApp> apps = AppCompatibilityDetector::scanInstalledApps({}, true);
    if (apps.size() != entryCount || apps.first().engine != DetectedAppEngine::chromium) {
        std::fprintf(stderr, "the scan found %lld entries\n", static_cast<long long>(apps.size()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
