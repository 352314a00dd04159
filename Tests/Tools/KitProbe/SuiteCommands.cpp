// The suite's receiving side, in a process of its own: envelopes and data-changed announcements.
#include "ProbeCommands.h"

#include "VantoKit/Suite/VantoSuiteCommandBus.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Registers suite-listen while static objects are initialised, so the constant exists only for its
// initialiser. The command checks APP, subscribes to its commands and data-changed announcements,
// prints "ready" and then stays in the event loop, where the callbacks print their lines. Each
// line is flushed at once, because standard output into a pipe is normally buffered and a waiting
// reader would see nothing.
const bool suiteCommandsRegistered = [] {
    add(u"suite-listen"_s, Needs::Core,
        u"suite-listen APP [--for MS]   prints \"ready\", then \"command <envelope JSON>\" for each command "
        "the shared bus hands APP and \"data changed\" for each of its data-changed announcements"_s,
        [](const QStringList &arguments) {
            const std::optional<VantoSuiteApp> app = VantoSuiteApp::fromRawValue(arguments.value(0));
            if (!app) {
                fail(u"suite-listen needs a suite application, such as Kilnor"_s);
                return 2;
            }
            // Both tokens are named locals so that they live until exec() returns.
            const VantoSuiteObserverToken commands =
                VantoSuiteCommandBus::shared().startListening(*app, [](const VantoSuiteCommandEnvelope &envelope) {
                    print(u"command "_s + QString::fromUtf8(envelope.encode()));
                    std::fflush(stdout);
                });
            const VantoSuiteObserverToken changes =
                VantoSuiteCommandBus::observeDataChanged(*app, [] {
                    print(u"data changed"_s);
                    std::fflush(stdout);
                });
            print(u"ready"_s);
            std::fflush(stdout);
            // Set before exec(), which blocks. "--for 2000" quits after two seconds; text that is
            // no number counts as 0 and quits at once.
            if (const QString duration = option(arguments, u"--for"_s); !duration.isEmpty())
                QTimer::singleShot(duration.toInt(), QCoreApplication::instance(), &QCoreApplication::quit);
            return QCoreApplication::exec();
        });
    return true;
}();

} // namespace

} // namespace ProbeCommands
