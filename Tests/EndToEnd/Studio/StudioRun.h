#pragma once

#include "Support/PrivateSessionBus.h"
#include "Support/PrivateXServer.h"
#include "Support/TempHome.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The studio as a user meets it: a private X server (1600 × 1000), a session bus and a fresh
// home of its own with the runtime folder inside, a crowded desktop (200 applications from A
// to Z besides the test's own), a stand-in file manager on that bus, and
// the studio started with scripts/run. Controls are found through the studio's widget probe
// and driven with real X input (xdotool). Every step leaves a grab of the screen in
// <build>/screenshots/e2e; a failed one also keeps the studio's logs there.
class StudioRun {
public:
    // A shown widget, as the probe answers: its visible part on the screen and one property.
    struct Shown {
        QRect rect;
        QString value;
    };

    StudioRun();
    ~StudioRun();
    StudioRun(const StudioRun &) = delete;
    StudioRun &operator=(const StudioRun &) = delete;

    // Why the run cannot take place here (no Xvfb, xdotool or bus); empty when it can.
    const QString &unavailable() const { return m_unavailable; }

    QString homePath(const QString &relative) const { return m_home.filePath(relative); }
    QString applicationsFolder() const { return homePath(QStringLiteral("Applications")); }
    QString launchRecords() const { return homePath(QStringLiteral("launches")); }
    // What every program of the run is started with, over this process's environment.
    const QMap<QString, QString> &environment() const { return m_environment; }

    // Steps: the name goes into every failure message and names the grab taken at its end.
    void beginStep(const QString &name);
    const QString &step() const { return m_step; }
    // The screen as it is now, saved as "<step><suffix>.png".
    void grab(const QString &suffix = {}) const;
    // With PARVEL_README_PICTURES naming a folder (scripts/screenshots), the studio's window
    // is saved there as "<name>.png" for the README.
    void readmePicture(const QString &name) const;
    // Keeps the failed step's grab and the studio's logs.
    void keepEvidence() const;

    // `scripts/run`, as a user types it; returns once it runs (not once a window shows).
    void startStudio();
    bool studioRuns() const { return m_studio && m_studio->state() == QProcess::Running; }
    qint64 studioStartedMs() const { return m_sinceStart.elapsed(); }
    // The program again with these arguments: it hands them to the running one and exits; its
    // status, -1 when it did not end.
    int secondStart(const QStringList &arguments) const;
    // The id of the studio's window while exactly one is shown, else empty.
    QString studioWindow() const;

    QList<Shown> find(const QString &objectName, const QByteArray &property = "text") const;
    // The one shown widget of that name whose rectangle lies inside `within` (any when null).
    std::optional<Shown> findIn(const QString &objectName, const QRect &within = {}, const QByteArray &property = "text") const;

    // Real input. A click first gives the window under the pointer the keyboard focus, as a
    // click-to-focus window manager would.
    void click(const QRect &rect) const;
    void key(const QString &keys) const;
    void type(const QString &text) const;
    QStringList xdotool(const QStringList &arguments) const;

    // Polls until the condition holds; false when the deadline passed.
    static bool waitFor(const std::function<bool()> &condition, int milliseconds = 60000);

private:
    QString probeSocket() const { return homePath(QStringLiteral("widget-probe")); }

    QString m_unavailable;
    TempHome m_home;
    std::optional<PrivateSessionBus> m_bus;
    std::optional<PrivateXServer> m_x;
    QProcess m_fileManager;
    std::unique_ptr<QProcess> m_studio;
    QMap<QString, QString> m_environment;
    QString m_step;
    QElapsedTimer m_sinceStart;
};
