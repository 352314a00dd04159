/*
 * Runs IsolatedWebAppRunner and WebAppDelegate inside the test program, with real windows, the web
 * engine and a local server, and reads the results from widgets found by object name. Runner tests
 * start a runner, wait for loads or window changes to settle and end with cleanupBeforeQuit;
 * delegate tests call its menu actions and end with prepareForQuit. Loads, titles and window
 * frames change asynchronously, hence the many waits. The language tests also change process-wide
 * state, namely language, layout direction and default locale, which must be set before the window
 * is built and put back afterwards.
 */
#include "LauncherTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelLauncher/UI/DockTile.h"
#include "ParvelLauncher/LauncherLanguage.h"
#include "ParvelLauncher/UI/LauncherAlert.h"
#include "ParvelLauncher/UI/LauncherAppearance.h"
#include "ParvelLauncher/WebApp/IsolatedWebAppRunner.h"
#include "ParvelLauncher/WebApp/WebAppDelegate.h"
#include "Platform/System/UserDefaults.h"
#include "Support/LanguageEnvironment.h"
#include "Support/ShippedPackLines.h"
#include "Support/Screenshots.h"
#include "Support/TempHome.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

#include <QDir>
#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace LauncherTesting {
using namespace Qt::StringLiterals;

namespace {

using Request = LocalHttpServer::Request;
using Response = LocalHttpServer::Response;

// Makes the page title from the address, so a test chooses a title by the path it loads:
// "/(3)%20Inbox" loses its slash, is decoded and gives the title "(3) Inbox". Paths starting with
// "/untitled" or "/links" are taken out first.
Response titledPages(const Request &request)
{
    Response response;
    const QByteArray path = request.target;
    if (path.startsWith("/untitled"))
        response.body = "<html><body>no title</body></html>";
    else if (path.startsWith("/links"))
        response.body = "<html><head><title>Links</title></head><body><a id=\"pop\" target=\"_blank\" href=\"/popup\">pop</a></body></html>";
    else
        response.body = "<html><head><title>" + QByteArray::fromPercentEncoding(path.mid(1)) + "</title></head><body>x</body></html>";
    return response;
}

// Both folders lie inside the temporary home, so the home has to outlive every runner made from
// this configuration. The tests declare it first, and it is therefore destroyed last.
CloneLaunchConfig webConfig(const TempHome &home, const QString &address)
{
    CloneLaunchConfig config;
    config.kind = CloneKind::webApp;
    config.displayName = QStringLiteral("Mail");
    config.webURL = address;
    config.profileDirectoryPath = home.filePath(QStringLiteral("ParvelData/Mail"));
    config.runtimeDirectoryPath = home.filePath(QStringLiteral("run"));
    return config;
}

// A control of the runner's main window, by its object name.
template <class Widget>
Widget *control(const IsolatedWebAppRunner &runner, const char *name)
{
    // Searches all levels below the window by class and object name, so renaming a control or
    // changing its widget class breaks the tests that use it.
    Widget *widget = runner.mainWindow()->findChild<Widget *>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

QLineEdit *urlField(const IsolatedWebAppRunner &runner) { return control<QLineEdit>(runner, "urlField"); }

// Types the address into the address field and presses Return.
void typeAddress(const IsolatedWebAppRunner &runner, const QString &address)
{
    urlField(runner)->setText(address);
    // Emitting the signal runs the connected code directly, without key events, so the window
    // needs no keyboard focus.
    emit urlField(runner)->returnPressed();
}

bool loaded(IsolatedWebAppRunner &runner, const QString &pathEnd)
{
    // The address alone is not enough, as it changes before the page is complete. The hidden
    // spinner shows that loading has ended, and the title that the page has been reported to the
    // view.
    return waitUntil([&] {
        return runner.webView()->url().toString().endsWith(pathEnd) &&
               !control<VantoSpinner>(runner, "statusIndicator")->isVisible() && runner.webView()->title() != QString();
    });
}

} // namespace

TEST(IsolatedWebAppRunner, UnreadBadgeFromTheTitle)
{
    // A count has to open the title, in round or square brackets that need not match, with blanks
    // allowed around it. Only a plain "0" gives no badge; "00" does, so the text is judged and not
    // its number. A leading "•" or "*" needs a blank after it and always becomes "•", and a bullet
    // behind "(0)" does not count. Digits of other scripts are kept as written.
    const struct {
        QString title;
        std::optional<QString> badge;
    } cases[] = {
        {QStringLiteral("(3) Inbox"), QStringLiteral("3")},
        {QStringLiteral("[99+] Chat"), QStringLiteral("99+")},
        {QStringLiteral("  ( 12 ) Mail  "), QStringLiteral("12")},
        {QStringLiteral("(3] x"), QStringLiteral("3")},
        {QStringLiteral("(0) Inbox"), std::nullopt},
        {QStringLiteral("(00) x"), QStringLiteral("00")},
        {QStringLiteral("Inbox (3)"), std::nullopt},
        {QStringLiteral("• New message"), QStringLiteral("•")},
        {QStringLiteral("* Draft"), QStringLiteral("•")},
        {QStringLiteral("•New"), std::nullopt},
        {QStringLiteral("(0) • x"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("(١٢) Arabic digits"), QStringLiteral("١٢")},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(IsolatedWebAppRunner::extractUnreadBadge(entry.title), entry.badge) << entry.title.toStdString();
}

TEST(IsolatedWebAppRunner, DownloadDestinationsNeverReplaceAFile)
{
    TempHome home;
    const QDir folder(home.filePath(QStringLiteral("Downloads")));
    QDir().mkpath(folder.path());
    for (const char *name : {"report.pdf", "report (2).pdf", "notes", "a-b.txt"})
        QFile(folder.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
    // The number goes before the last extension, or at the end of a name without one, and counts
    // up from 2: "report.pdf" and "report (2).pdf" exist, so 3 is free. A slash becomes a dash, so
    // a suggested name cannot lead into a subfolder; "a/b.txt" turns into "a-b.txt", which is
    // taken, and so into "a-b (2).txt". Outer blanks go, and a run of inner ones shrinks to one.
    const struct {
        const char *suggested;
        const char *expected;
    } cases[] = {
        {"report.pdf", "report (3).pdf"},
        {"fresh.pdf", "fresh.pdf"},
        {"notes", "notes (2)"},
        {"a/b.txt", "a-b (2).txt"},
        {"archive.tar.gz", "archive.tar.gz"},
        {"  spaced  name.txt ", "spaced name.txt"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(IsolatedWebAppRunner::downloadDestination(folder.path(), QString::fromUtf8(entry.suggested)),
                  folder.filePath(QString::fromUtf8(entry.expected)))
            << entry.suggested;
    // The folder follows the temporary home, so the tests do not write into the downloads of the
    // person running them.
    EXPECT_EQ(IsolatedWebAppRunner::downloadsFolder(), folder.path());
}

TEST(IsolatedWebAppRunner, TheMainWindowOpensOnTheScreenAndReopensAtItsSavedFrame)
{
    TempHome home;
    const CloneLaunchConfig config = webConfig(home, QStringLiteral("about:blank"));
    const QString key = IsolatedWebAppRunner::frameAutosaveName(config.cloneID);
    // Saved frames are found by this exact key, with the clone ID in capitals and without braces.
    // Another spelling would make every clone forget its window's place.
    EXPECT_EQ(key, QStringLiteral("com.tavenmoor.parvel.web.") + config.cloneID.toString(QUuid::WithoutBraces).toUpper());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The default frame is larger than the test screen: it is fitted into it.
        IsolatedWebAppRunner runner(config);
        runner.start();
        // boundedTo takes the smaller value of each dimension: on a free area of 1024 by 740, the
        // default of 1220 by 820 would open as 1024 by 740.
        EXPECT_EQ(runner.mainWindow()->size(), QSize(1220, 820).boundedTo(area.size()));
        // Once the desktop has framed it, the whole frame is inside the free area.
        EXPECT_TRUE(waitUntil([&] { return area.contains(runner.mainWindow()->frameGeometry()); }))
            << area.width() << "x" << area.height();
        EXPECT_EQ(runner.mainWindow()->minimumSize(), QSize(540, 420));
        runner.mainWindow()->setGeometry(60, 70, 700, 500);
        // Saved as x, y, width and height of the geometry, which leaves out the desktop's title
        // bar and borders. The value is written some time after the change, hence the wait.
        ASSERT_TRUE(waitUntil([&] { return Platform::UserDefaults::standard().value(key).toString() == QStringLiteral("60 70 700 500"); }));
        runner.cleanupBeforeQuit();
    }
    {
        // The first runner is gone by now, so one window at a time writes to the key.
        IsolatedWebAppRunner again(config);
        again.start();
        EXPECT_EQ(again.mainWindow()->geometry(), QRect(60, 70, 700, 500));
        again.cleanupBeforeQuit();
    }
    // A frame saved on a larger screen, its title bar above this one, opens whole here.
    Platform::UserDefaults::standard().setValue(key, QStringLiteral("-96 -28 1220 820"));
    IsolatedWebAppRunner moved(config);
    moved.start();
    EXPECT_TRUE(waitUntil([&] { return area.contains(moved.mainWindow()->frameGeometry()); }));
    // Both saved coordinates, -96 and -28, lie before the area's start, so the fitted frame begins
    // exactly at its top left corner.
    EXPECT_EQ(moved.mainWindow()->frameGeometry().topLeft(), area.topLeft());
    moved.cleanupBeforeQuit();
}

TEST(IsolatedWebAppRunner, TitlesBecomeTheWindowTitleAndTheBadge)
{
    TempHome home;
    LocalHttpServer server(titledPages);
    DockTile tile(QStringLiteral("Mail"));
    IsolatedWebAppRunner runner(webConfig(home, server.url(QStringLiteral("/(3)%20Inbox"))), &tile);
    runner.start();
    ASSERT_TRUE(waitUntil([&] { return runner.mainWindow()->windowTitle() == QStringLiteral("Mail — (3) Inbox"); }));
    EXPECT_EQ(tile.badgeLabel(), QStringLiteral("3"));
    // A navigation started while the first page still loads may replace its history entry.
    ASSERT_TRUE(loaded(runner, QStringLiteral("Inbox")));
    // The field shows the address percent-encoded, while the window title above shows the decoded
    // text.
    EXPECT_EQ(urlField(runner)->text(), server.url(QStringLiteral("/(3)%20Inbox")));

    typeAddress(runner, server.url(QStringLiteral("/Plain")));
    ASSERT_TRUE(waitUntil([&] { return runner.mainWindow()->windowTitle() == QStringLiteral("Mail — Plain"); }));
    // A title without a count has to take the earlier badge away.
    EXPECT_FALSE(tile.badgeLabel().has_value());
    // The bar follows once the navigation has finished, which may come after the title.
    EXPECT_TRUE(waitUntil([&] { return control<QToolButton>(runner, "backButton")->isEnabled(); }));
    EXPECT_FALSE(control<QToolButton>(runner, "forwardButton")->isEnabled());
    ASSERT_TRUE(loaded(runner, QStringLiteral("/Plain")));

    // The plain page has left no badge, so one is set by hand; otherwise the check below would
    // hold even if the untitled page changed nothing.
    tile.setBadgeLabel(QStringLiteral("7"));
    typeAddress(runner, server.url(QStringLiteral("/untitled")));
    ASSERT_TRUE(loaded(runner, QStringLiteral("/untitled")));
    ASSERT_TRUE(waitUntil([&] { return !tile.badgeLabel().has_value(); }));
    // A page without a title clears the badge but leaves the window title of the page before it.
    EXPECT_EQ(runner.mainWindow()->windowTitle(), QStringLiteral("Mail — Plain"));

    runner.goBack();
    // Forward becomes available only when the step back has gone through, so this wait also
    // confirms goBack.
    ASSERT_TRUE(waitUntil([&] { return control<QToolButton>(runner, "forwardButton")->isEnabled(); }));
    runner.cleanupBeforeQuit();
}

TEST(IsolatedWebAppRunner, TypedAddressesAreNormalizedAndOthersIgnored)
{
    TempHome home;
    LocalHttpServer server(titledPages);
    IsolatedWebAppRunner runner(webConfig(home, server.url(QStringLiteral("/Start"))));
    runner.start();
    ASSERT_TRUE(loaded(runner, QStringLiteral("/Start")));
    // Two schemes the field does not open and one text of blanks only. In each case the field
    // keeps exactly what was typed, blanks included.
    for (const QString &typed : {QStringLiteral("javascript:alert(1)"), QStringLiteral("ftp://example.com/"), QStringLiteral("   ")}) {
        typeAddress(runner, typed);
        EXPECT_EQ(urlField(runner)->text(), typed);
    }
    // The blanks around this address have to be removed before loading; the server seeing the
    // request is the proof.
    typeAddress(runner, QStringLiteral("  http://127.0.0.1:%1/Typed ").arg(server.port()));
    ASSERT_TRUE(waitUntil([&] { return !server.requestsFor(QStringLiteral("/Typed")).isEmpty(); }));
    runner.cleanupBeforeQuit();
}

TEST(IsolatedWebAppRunner, AfterAFailedStartPageTheWindowStaysUsable)
{
    TempHome home;
    LocalHttpServer server(titledPages);
    // A port nothing listens on: the discard port, so the picture shows the same address on
    // every run, unless this machine serves it; then one just closed.
    quint16 port = 9;
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // Only a connection made within two seconds counts as a service on the port; a refusal or no
    // answer keeps the fixed one.
    if (probe.waitForConnected(2000)) {
        QTcpServer closed;
        // Port 0 lets the system choose a free port. The server is destroyed at the end of this
        // block, so the port is closed again before the runner uses it.
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const CloneLaunchConfig config = webConfig(home, unreachable);
    IsolatedWebAppRunner runner(config);
    int loadsEnded = 0;
    // Counts only the ends of loads: loading = true adds 0 and false adds 1. Connected before
    // start, so that the first end cannot be missed.
    QObject::connect(&runner, &IsolatedWebAppRunner::loadingChanged, [&](bool loading) { loadsEnded += !loading; });
    runner.start();
    ASSERT_TRUE(waitUntil([&] { return loadsEnded > 0; }));
    EXPECT_TRUE(runner.mainWindow()->isVisible());
    // The clone counts as running although its page failed, so its record has to be there.
    EXPECT_TRUE(QFile::exists(ParvelPaths::runtimeFile(config.cloneID, config.runtimeDirectoryPath)));
    EXPECT_EQ(urlField(runner)->text(), unreachable);
    // No error page of the engine's: the page holds no text at all.
    std::optional<QString> pageText;
    // The text arrives later through the callback. The optional tells "no answer yet" apart from
    // an empty text, which is the expected answer.
    runner.webView()->page()->toPlainText([&](const QString &text) { pageText = text; });
    ASSERT_TRUE(waitUntil([&] { return pageText.has_value(); }));
    EXPECT_EQ(pageText->trimmed(), QString());
    // The picture waits for the window's frame to be fitted into the screen, a moment after it shows.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(waitUntil([&] { return area.contains(runner.mainWindow()->frameGeometry()); }));
    EXPECT_FALSE(Screenshots::save(runner.mainWindow()->grab().toImage(), u"ParvelLauncher"_s, u"WebAppAfterFailedStart"_s).isEmpty());

    typeAddress(runner, server.url(QStringLiteral("/Recovered")));
    ASSERT_TRUE(loaded(runner, QStringLiteral("/Recovered")));
    control<QToolButton>(runner, "reloadButton")->click();
    // Two requests: one from the typed address and one from the reload button.
    EXPECT_TRUE(waitUntil([&] { return server.requestsFor(QStringLiteral("/Recovered")).size() == 2; }));
    runner.cleanupBeforeQuit();
}

TEST(IsolatedWebAppRunner, PopupsOpenInWindowsOfTheirOwnAndLeaveTheListWhenClosed)
{
    TempHome home;
    LocalHttpServer server(titledPages);
    IsolatedWebAppRunner runner(webConfig(home, server.url(QStringLiteral("/links"))));
    runner.start();
    ASSERT_TRUE(loaded(runner, QStringLiteral("/links")));
    // window.open returns a window object; the closing "undefined" makes the script's result a
    // plain value instead.
    runner.webView()->page()->runJavaScript(QStringLiteral("window.open('/popup'); undefined"));
    ASSERT_TRUE(waitUntil([&] { return runner.popupWindows().size() == 1; }));
    QWidget *popup = runner.popupWindows().first();
    // A new popup bears the clone's name, here "Mail", so it can be told which clone it belongs
    // to.
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Mail"));
    EXPECT_EQ(popup->size(), QSize(920, 700));
    ASSERT_TRUE(waitUntil([&] { return !server.requestsFor(QStringLiteral("/popup")).isEmpty(); }));
    popup->close();
    // The list is emptied some time after close, hence the wait. The popup pointer must not be
    // used from here on, as the window may already be deleted.
    ASSERT_TRUE(waitUntil([&] { return runner.popupWindows().isEmpty(); }));
    runner.cleanupBeforeQuit();
}

TEST(IsolatedWebAppRunner, TheProxyLabelShowsOnlyForAUsableProxy)
{
    TempHome home;
    // Usable means enabled, with a host that is not blank and a port from 1 to 65535; 0 and 65536
    // lie just outside. Each further row breaks a single condition of the first.
    const struct {
        bool enabled;
        const char *host;
        qint64 port;
        bool labelled;
    } cases[] = {
        {true, "proxy.example", 1080, true},
        {true, "proxy.example", 0, false},
        {true, "proxy.example", 65536, false},
        {true, "   ", 1080, false},
        {false, "proxy.example", 1080, false},
    };
    for (const auto &entry : cases) {
        CloneLaunchConfig config = webConfig(home, QStringLiteral("about:blank"));
        config.proxy.isEnabled = entry.enabled;
        config.proxy.scheme = CloneProxyScheme::socks5;
        config.proxy.host = QString::fromLatin1(entry.host);
        config.proxy.port = entry.port;
        IsolatedWebAppRunner runner(config);
        runner.start();
        // The label is searched directly and not through control, which would report a missing one
        // as a failure; here its absence is the right result in four of the five cases.
        auto *label = control<QWidget>(runner, "toolbarContainer")->findChild<QLabel *>(QStringLiteral("proxyLabel"));
        EXPECT_EQ(label != nullptr, entry.labelled);
        if (label) {
            EXPECT_EQ(label->text(), QStringLiteral("PROXY"));
            EXPECT_EQ(label->toolTip(), QStringLiteral("socks5://proxy.example:1080"));
        }
        runner.cleanupBeforeQuit();
    }
}

TEST(WebAppDelegate, ZoomStaysWithinItsRange)
{
    TempHome home;
    WebAppDelegate delegate(webConfig(home, QStringLiteral("about:blank")));
    delegate.start();
    QWebEngineView *view = delegate.webAppRunner()->webView();
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    for (int i = 0; i < 5; ++i)
        delegate.zoomInAction();
    // Five steps of 0.1 from 1.0. The sum of such fractions is not exact in binary, so the
    // comparison allows a tiny difference.
    EXPECT_NEAR(view->zoomFactor(), 1.5, 1e-9);
    // From 2.45 a full step would reach 2.55, so the factor has to stop at the upper limit of 2.5,
    // and a further step there changes nothing.
    view->setZoomFactor(2.45);
    delegate.zoomInAction();
    EXPECT_NEAR(view->zoomFactor(), 2.5, 1e-9);
    delegate.zoomInAction();
    EXPECT_NEAR(view->zoomFactor(), 2.5, 1e-9);
    // The same at the lower end: 0.55 less 0.1 would be 0.45, so the factor stops at 0.5.
    view->setZoomFactor(0.55);
    delegate.zoomOutAction();
    EXPECT_NEAR(view->zoomFactor(), 0.5, 1e-9);
    delegate.zoomOutAction();
    EXPECT_NEAR(view->zoomFactor(), 0.5, 1e-9);
    delegate.zoomResetAction();
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    delegate.prepareForQuit();
}

TEST(WebAppDelegate, NavigationAndFindBars)
{
    TempHome home;
    WebAppDelegate delegate(webConfig(home, QStringLiteral("about:blank")));
    delegate.start();
    IsolatedWebAppRunner *runner = delegate.webAppRunner();
    QWidget *toolbar = control<QWidget>(*runner, "toolbarContainer");
    QWidget *findBar = control<QWidget>(*runner, "findBarContainer");
    QLineEdit *findField = control<QLineEdit>(*runner, "findField");
    EXPECT_TRUE(runner->isToolbarVisible());
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_FALSE(findBar->isVisible());

    delegate.toggleToolbarAction();
    EXPECT_FALSE(runner->isToolbarVisible());
    EXPECT_FALSE(toolbar->isVisible());
    delegate.toggleToolbarAction();
    EXPECT_TRUE(runner->isToolbarVisible());
    EXPECT_TRUE(toolbar->isVisible());

    // Hidden again on purpose: focusing the address has to bring the bar back first, and then
    // select the whole address so that typing replaces it.
    delegate.toggleToolbarAction();
    urlField(*runner)->setText(QStringLiteral("https://example.com/"));
    delegate.focusLocationAction();
    EXPECT_TRUE(runner->isToolbarVisible());
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(urlField(*runner)->selectedText(), QStringLiteral("https://example.com/"));

    // Set before the bar opens, to show that an earlier search text is kept and selected when the
    // bar appears.
    findField->setText(QStringLiteral("needle"));
    delegate.findInPageAction();
    EXPECT_TRUE(findBar->isVisible());
    EXPECT_EQ(findField->selectedText(), QStringLiteral("needle"));
    EXPECT_FALSE(Screenshots::save(runner->mainWindow()->grab().toImage(), u"ParvelLauncher"_s, u"WebAppWindowWithFindBar"_s).isEmpty());
    runner->hideFindBar();
    EXPECT_FALSE(findBar->isVisible());
    delegate.prepareForQuit();
}


namespace {

// Every text the web-app window shows of its own: menu titles and items, tool tips and the
// fields' placeholders, in the order they are built.
QStringList windowTexts(QMainWindow *window)
{
    // The order has to be the same in every language, because the caller compares two of these
    // lists entry by entry.
    QStringList texts;
    const QList<QAction *> menus = window->menuBar()->actions();
    // The first menu is named after the clone.
    for (QAction *menu : menus.mid(1))
        texts << menu->text();
    // Runs over all menus, the first included: only its title is the clone's name, while its items
    // are translated texts.
    for (QAction *menu : menus)
        for (QAction *item : menu->menu()->actions())
            if (!item->isSeparator())
                texts << item->text().section(u'\t', 0, 0); // the title; its keys follow the tab
    // The fields' own clear buttons have no text.
    for (QToolButton *button : window->findChildren<QToolButton *>())
        if (!button->toolTip().isEmpty())
            texts << button->toolTip() << button->accessibleName();
    // The address field's placeholder is left out, as it reads the same in every language and
    // would fail the comparison with English.
    for (QLineEdit *field : window->findChildren<QLineEdit *>())
        if (field->placeholderText() != QStringLiteral("https://…"))
            texts << field->placeholderText();
    return texts;
}

QStringList textsOfTheWindowIn(const QString &code, const QString &screenshot = {})
{
    LanguageEnvironment environment("en");
    // The code must be a language VantoLanguage knows, since the result is dereferenced directly.
    // Language and layout are set before the delegate exists, so that the window is built with
    // them.
    VantoLanguage::setCurrent(*VantoLanguage::fromRawValue(code));
    LauncherAppearance::applyLanguage();
    WebAppDelegate delegate(webConfig(environment.home(), QStringLiteral("about:blank")));
    delegate.start();
    QMainWindow *window = delegate.webAppRunner()->mainWindow();
    // Read while the find bar is still hidden: findChildren also returns hidden widgets, so its
    // texts are in the list all the same.
    const QStringList texts = windowTexts(window);
    if (!screenshot.isEmpty()) {
        delegate.webAppRunner()->showFindBar();
        EXPECT_FALSE(Screenshots::save(window->grab().toImage(), u"ParvelLauncher"_s, screenshot).isEmpty());
        QMenu *view = window->menuBar()->actions().at(2)->menu();
        // The menu has not been opened, so it is given its full size before it is drawn into the
        // picture.
        view->adjustSize();
        EXPECT_FALSE(Screenshots::save(view->grab().toImage(), u"ParvelLauncher"_s, screenshot + u"ViewMenu"_s).isEmpty());
    }
    delegate.prepareForQuit();
    // Both settings belong to the whole program; after Arabic the next test would otherwise start
    // with windows laid out from right to left.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QLocale::setDefault(QLocale::system());
    return texts;
}

} // namespace

TEST(WebAppDelegate, MenusTipsAndTheFindBarSpeakTheStudiosLanguage)
{
    const QStringList english = textsOfTheWindowIn(QStringLiteral("en"));
    // Guards the loops below, which would pass without comparing anything if the list were empty.
    ASSERT_GE(english.size(), 30);
    EXPECT_TRUE(english.contains(QStringLiteral("Toggle Navigation Bar")));
    for (const QString &code : {u"de"_s, u"ar"_s, u"el"_s, u"ja"_s}) {
        const QStringList texts = textsOfTheWindowIn(code, u"WebAppWindow-"_s + code);
        ASSERT_EQ(texts.size(), english.size()) << code.toStdString();
        // Every text has to differ from the English one at its place. A translation that happens
        // to equal the English word fails here as well, so a new menu item needs wording that
        // differs in all four languages.
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_NE(texts.at(i), english.at(i)) << code.toStdString() << ": " << english.at(i).toStdString();
    }
}

// Every text the web-app window shows in German, its labels' and buttons' too, and every alert
// the launcher can show, is the German pack's or a value (the clone's name, an address): a
// literal that bypasses the text function reads the same in every language and is caught here.
TEST(WebAppDelegate, EveryTextOfTheWindowInGermanIsThePacks)
{
    LanguageEnvironment environment("en");
    VantoLanguage::setCurrent(VantoLanguage::de);
    LauncherAppearance::applyLanguage();
    WebAppDelegate delegate(webConfig(environment.home(), QStringLiteral("about:blank")));
    delegate.start();
    QMainWindow *window = delegate.webAppRunner()->mainWindow();
    delegate.webAppRunner()->showFindBar();
    QStringList texts = windowTexts(window);
    // Adds what windowTexts leaves out, labels and button captions. Doubles and empty texts do no
    // harm, since each entry is checked on its own and one without a word passes.
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        texts << widget->toolTip() << widget->accessibleName();
    }
    // The launcher's alerts, built as it builds them, with "Mail" for every value they hold.
    const QString value = u"Mail"_s;
    const QList<std::pair<QString, QString>> alerts{
        {LauncherLanguage::configurationMissing(), LauncherLanguage::configurationUnreadable()},
        {LauncherLanguage::couldNotLaunch(value), LauncherLanguage::moduleNotLoaded(true, value)},
        {LauncherLanguage::couldNotLaunch(value), LauncherLanguage::moduleNotLoaded(false, value)},
        {LauncherLanguage::couldNotLaunch(value), LauncherLanguage::sandboxRefused()},
        {LauncherLanguage::couldNotLaunch(value), LauncherLanguage::noProfileFolder()},
        {LauncherLanguage::couldNotLaunch(value), LauncherLanguage::outsideTheBundle(value)},
        {LauncherLanguage::couldNotLaunch(value), LauncherLanguage::notStartedWithoutProfileFolder()},
        {LauncherLanguage::couldNotLaunch(value), LauncherLanguage::notStartedWithoutIsolation()},
        {LauncherLanguage::couldNotLaunch(value), LauncherLanguage::applicationNotStarted(value, value)},
    };
    for (const auto &[title, message] : alerts) {
        // The alert is built but not shown, so the test does not stop at a dialog. Asking for both
        // OK and Cancel brings both captions into the check.
        const auto alert = LauncherAlert::box(QMessageBox::Warning, title, message, QMessageBox::Ok | QMessageBox::Cancel);
        texts << alert->windowTitle() << alert->text() << alert->informativeText();
        for (const QAbstractButton *button : alert->buttons())
            texts << button->text();
    }
    ASSERT_GE(texts.size(), 30);
    // Shows that the window really was read in German, since the check below would also accept
    // texts that hold no words.
    EXPECT_TRUE(texts.contains(vantoText(u"Toggle Navigation Bar"_s, QString(), VantoLanguage::de)));
    const ShippedPackLines pack(VantoLanguage::de);
    // Two letters in a row count as a word. Signs, digits and single letters need no line in the
    // pack.
    static const QRegularExpression word(u"\\p{L}{2,}"_s);
    for (QString text : std::as_const(texts)) {
        // Brings a shown text back to the form in the pack: the invisible left-to-right and
        // right-to-left marks go, and "&&", which a widget shows as one "&", becomes "&" again.
        text = text.remove(QChar(0x200E)).remove(QChar(0x200F)).replace(u"&&"_s, u"&"_s).trimmed();
        const QString withoutValues = QString(text).remove(u"Mail"_s).remove(u"about:blank"_s);
        // The values are removed only to see whether any word remains; the pack is then asked for
        // the whole text. The second look-up drops the "&" that marks a menu's access key, so
        // "&Datei" would also be found as "Datei".
        EXPECT_TRUE(!withoutValues.contains(word) || pack.contains(text) || pack.contains(QString(text).remove(u'&')))
            << "the window shows \"" << text.toStdString() << '"';
    }
    EXPECT_FALSE(Screenshots::save(window->grab().toImage(), u"ParvelLauncher"_s, u"WebAppWindowGerman"_s).isEmpty());
    delegate.prepareForQuit();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QLocale::setDefault(QLocale::system());
}

// In Arabic and Hebrew the toolbar mirrors: Back stands at the right edge and points right,
// Forward beside it points left; the menus show their keys left to right ("Ctrl++", never
// "++Ctrl"). English for comparison; pictures of each window and View menu.
TEST(WebAppDelegate, RightToLeftMirrorsTheArrowsAndKeepsShortcutsLeftToRight)
{
    // Builds a window in the given language and returns what the comparison needs: whether Back
    // stands right of Forward, pictures of both buttons, and the keys in the View menu. The window
    // is gone when it returns, so only values leave it.
    const auto arrows = [](const QString &code) {
        LanguageEnvironment environment("en");
        VantoLanguage::setCurrent(*VantoLanguage::fromRawValue(code));
        LauncherAppearance::applyLanguage();
        WebAppDelegate delegate(webConfig(environment.home(), QStringLiteral("about:blank")));
        delegate.start();
        QMainWindow *window = delegate.webAppRunner()->mainWindow();
        window->resize(1040, 680);
        window->show();
        // Positions are settled when the layout requests are handled. Sending them now makes the
        // places read below those of the resized window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto *back = window->findChild<QToolButton *>(u"backButton"_s);
        auto *forward = window->findChild<QToolButton *>(u"forwardButton"_s);
        EXPECT_TRUE(back && forward);
        // Both corners are mapped to the window, so the comparison holds however the buttons are
        // nested.
        const bool backOnTheRight = back->mapTo(window, QPoint()).x() > forward->mapTo(window, QPoint()).x();
        const std::pair<QImage, QImage> icons{back->grab().toImage(), forward->grab().toImage()};
        QMenu *view = window->menuBar()->actions().at(2)->menu();
        // Takes what follows the tab: "Zoom In", a tab and "Ctrl++" would give "Ctrl++". An item
        // without keys adds an empty entry, so the lists stay aligned between languages.
        QStringList keys;
        for (QAction *item : view->actions())
            if (!item->isSeparator())
                keys << item->text().section(u'\t', 1);
        EXPECT_FALSE(Screenshots::save(window->grab().toImage(), u"ParvelLauncher"_s, u"WebAppToolbar-"_s + code).isEmpty());
        view->adjustSize();
        EXPECT_FALSE(Screenshots::save(view->grab().toImage(), u"ParvelLauncher"_s, u"WebAppViewMenu-"_s + code).isEmpty());
        delegate.prepareForQuit();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QLocale::setDefault(QLocale::system());
        return std::tuple{backOnTheRight, icons, keys};
    };
    const auto [englishBackOnTheRight, englishIcons, englishKeys] = arrows(u"en"_s);
    EXPECT_FALSE(englishBackOnTheRight);
    // The expected keys pass through vantoLeftToRight too, so the entry must match in its
    // direction marking as well as in its letters.
    EXPECT_TRUE(englishKeys.contains(vantoLeftToRight(QKeySequence(Qt::CTRL | Qt::Key_Plus).toString(QKeySequence::NativeText))))
        << englishKeys.join(u' ').toStdString();
    for (const QString &code : {u"ar"_s, u"he"_s}) {
        SCOPED_TRACE(code.toStdString());
        const auto [backOnTheRight, icons, keys] = arrows(code);
        EXPECT_TRUE(backOnTheRight);
        // The same two chevrons, swapped: Back draws what Forward draws in English.
        EXPECT_EQ(icons.first, englishIcons.second);
        // The images are compared pixel by pixel, which works only while both buttons have the
        // same size and state in each window.
        EXPECT_EQ(icons.second, englishIcons.first);
        // The same strings in the same order as in English: neither the translation nor the
        // mirrored layout may change how a shortcut is written.
        EXPECT_EQ(keys, englishKeys);
    }
}

} // namespace LauncherTesting
