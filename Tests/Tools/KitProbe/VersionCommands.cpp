// The version-and-logs panel, the version badge button and the feedback button as views.
#include "ProbeCommands.h"

#include "Platform/Desktop/UrlOpener.h"
#include "VantoKit/Chrome/VantoFeedbackButton.h"
#include "VantoKit/Chrome/VantoVersionAndLogsView.h"
#include "VantoKit/Chrome/VantoVersionBadgeButton.h"
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"
#include "VantoKit/Foundation/Logging/VantoLogEntry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <optional>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Builds the version panel, the version badge and the feedback button from options, with fixed
// defaults for those left out. Each builder checks its input first; a bad value prints one error
// and gives back a ShownView without a widget. The panel is the longest path: it writes a log
// file, opens the panel on it, then presses the filter and copy buttons if asked. Work that
// prints, such as reading the clipboard or clicking the feedback button, waits in afterTexts so
// that its lines follow the view's texts.
std::optional<VantoLanguage> parseLanguage(const QStringList &options)
{
    const QString code = option(options, u"--lang"_s, u"en"_s);
    const auto language = VantoLanguage::fromRawValue(code);
    if (!language)
        fail(u"unknown language: "_s + code);
    return language;
}

// Lower-cases first, so "WARN" and "warn" are the same level; a name that isn't in the table gives
// no value.
std::optional<VantoLogLevel> parseLevel(const QString &text)
{
    return vantoLogLevelNames.parse(text.toLower());
}

// The panel's log lives in a folder of its own that goes with the panel.
struct PanelLog {
    // Members are destroyed in reverse order, so the logger goes before the folder that holds its
    // file. Keep the folder declared first.
    QTemporaryDir folder;
    std::unique_ptr<VantoAppLogger> logger;
};

ProbeCommands::ShownView versionPanel(const QStringList &options)
{
    // parseLanguage has already printed the error, so the builder only has to return.
    const std::optional<VantoLanguage> language = parseLanguage(options);
    if (!language)
        return {};
    const QString appName = option(options, u"--app"_s, u"Parvel"_s);
    const VantoAppVersion version{option(options, u"--version"_s, u"1.0.0"_s), option(options, u"--build"_s, u"100"_s)};
    std::optional<VantoLogLevel> filter;
    // Tests for the word itself, so a --filter without a usable level is an error and isn't taken
    // as "no filter".
    if (options.contains(u"--filter"_s)) {
        filter = parseLevel(option(options, u"--filter"_s));
        if (!filter) {
            fail(u"--filter needs debug, info, warn or error"_s);
            return {};
        }
    }

    auto log = std::make_shared<PanelLog>();
    log->logger = std::make_unique<VantoAppLogger>(appName, log->folder.path(), 2 * 1024 * 1024, 5,
                                                   [version] { return version; });
    // The entries go straight into the log, a second apart from a fixed moment: the logger
    // would stamp them with the time of the run, and a picture of the panel would change with it.
    const QStringList lines = ProbeCommands::options(options, u"--log"_s);
    // Opened only when there are --log entries; without them the file isn't touched here.
    QFile file(log->logger->currentLogFile());
    if (!lines.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(u"could not write the log: "_s + file.fileName());
        return {};
    }
    // "warn|Net|a|b" gives level warn, category Net and message "a|b", because everything after
    // the second bar is joined again. Fewer than three parts or an unknown level ends the command.
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QStringList parts = lines.at(index).split(u'|');
        const std::optional<VantoLogLevel> level = parts.size() >= 3 ? parseLevel(parts.at(0)) : std::nullopt;
        if (!level) {
            fail(u"--log needs LEVEL|CATEGORY|MESSAGE: "_s + lines.at(index));
            return {};
        }
        // The index counts seconds: entry 75 is stamped 12:01:15. Minutes stay below 60 for the
        // first 3600 entries. The identifier is random, so it differs from run to run.
        const VantoLogEntry entry{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                  u"2024-05-01T12:%1:%2.000Z"_s.arg(index / 60, 2, 10, u'0').arg(index % 60, 2, 10, u'0'),
                                  *level, parts.at(1), parts.mid(2).join(u'|'), version.shortVersion, version.buildNumber};
        file.write(entry.encodedLine() + '\n');
    }
    // Closing writes out what QFile still buffers, so the entries are on disk before the panel is
    // given the logger.
    file.close();

    std::function<void()> onClose;
    if (flag(options, u"--with-close"_s))
        onClose = [] { print(u"closed"_s); };
    auto *panel = new VantoVersionAndLogsView(appName, version, *log->logger, VantoProductPalette::deepCobalt, *language, {},
                                              onClose);
    panel->resize(760, 900);
    // The connection holds the log (and its folder) until the panel goes.
    QObject::connect(panel, &QObject::destroyed, [log] {});

    const bool copy = flag(options, u"--copy"_s);
    ShownView shown{panel, {}};
    // The panel is shown before its buttons are pressed. The filter goes first, so the copy is
    // made with it in place.
    if (filter || copy) {
        shown.widget->show();
        // The level's number picks the button's object name: 0 gives logLevelAll and 3 gives
        // logLevelError. The list must keep the order of the enum, and the names must match those
        // in the panel, since findChild returns null for an unknown one.
        const QString segment = filter ? QStringList{u"logLevelAll"_s, u"logLevelInfo"_s, u"logLevelWarn"_s,
                                                     u"logLevelError"_s}.at(int(*filter))
                                       : QString();
        if (filter)
            panel->findChild<QAbstractButton *>(segment)->click();
        if (copy)
            panel->findChild<QAbstractButton *>(u"copyLogs"_s)->click();
    }
    if (copy) {
        // Splits the clipboard so that each line carries the prefix: "a", a line break and "b"
        // print as two lines. An empty clipboard prints nothing.
        shown.afterTexts = [] {
            const QString text = QApplication::clipboard()->text();
            if (text.isEmpty())
                return;
            for (const QString &line : text.split(u'\n'))
                print(u"clipboard: "_s + line);
        };
    }
    return shown;
}

ProbeCommands::ShownView versionBadge(const QStringList &options)
{
    const std::optional<VantoLanguage> language = parseLanguage(options);
    if (!language)
        return {};
    const QString appName = option(options, u"--app"_s, u"Parvel"_s);
    const VantoAppVersion version{option(options, u"--version"_s, u"1.0.0"_s), option(options, u"--build"_s, u"100"_s)};
    // --show-build turns something on, while --no-feedback is negated: feedback is on unless the
    // flag is given.
    auto *badge = new VantoVersionBadgeButton(appName, version, nullptr, VantoProductPalette::deepCobalt, *language,
                                              flag(options, u"--show-build"_s), !flag(options, u"--no-feedback"_s));
    // The ground is handed back, not the badge; it owns the badge, so both go together.
    return {onGround(badge), {}};
}

ProbeCommands::ShownView feedbackButton(const QStringList &options)
{
    const std::optional<VantoLanguage> language = parseLanguage(options);
    const QString styleName = option(options, u"--style"_s, u"labeled"_s);
    if (!language)
        return {};
    if (styleName != u"compact"_s && styleName != u"labeled"_s) {
        fail(u"--style needs compact or labeled"_s);
        return {};
    }
    // No --base leaves this without a value, which the button can tell apart from a base that was
    // given.
    std::optional<QString> base;
    if (options.contains(u"--base"_s))
        base = option(options, u"--base"_s);
    auto *button = new VantoFeedbackButton(option(options, u"--app"_s, u"Parvel"_s),
                                           {option(options, u"--version"_s, u"1.0.0"_s), {}}, VantoFeedbackKind::feature,
                                           *language,
                                           styleName == u"compact"_s ? VantoFeedbackButtonStyle::compactIcon
                                                                     : VantoFeedbackButtonStyle::labeledPill,
                                           base);
    ShownView shown{onGround(button), {}};
    if (flag(options, u"--click"_s)) {
        // The button pointer stays good because the ground in ShownView owns it.
        shown.afterTexts = [button] {
            // The handler lasts until the end of this lambda, so the click has to happen inside
            // it. It prints the address fully encoded and returns true.
            Platform::UrlOpener::ScopedHandler recorder([](const QUrl &url) {
                print(u"open: "_s + url.toString(QUrl::FullyEncoded));
                return true;
            });
            button->click();
        };
    }
    return shown;
}

// Each addView result is ignored, so one refused view doesn't keep the others from being
// registered.
const bool versionCommandsRegistered = [] {
    addView(u"version-panel"_s,
            u"version-panel --app A --version V --build B --lang L [--with-close] [--log \"LEVEL|CATEGORY|MESSAGE\"]... "
            u"[--filter LEVEL] [--copy]"_s,
            versionPanel);
    addView(u"version-badge"_s,
            u"version-badge --version V --build B --lang L [--app A] [--show-build] [--no-feedback]"_s, versionBadge);
    addView(u"feedback-button"_s,
            u"feedback-button --style compact|labeled --app A --version V --lang L [--base URL] [--click]"_s,
            feedbackButton);
    return true;
}();

} // namespace

} // namespace ProbeCommands
