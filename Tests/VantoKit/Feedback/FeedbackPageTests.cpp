/*
 * Tests how the address of the web feedback page is put together and when it is refused. The base
 * comes from an override, an environment variable, a user default or the built-in site, in that
 * order; then the language path and the query are added. Opening the page in a browser is watched
 * through a handler that records the address instead. The last test asks the same questions of the
 * kit-probe program, which shows that the stored settings reach another process.
 */
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/OperatingSystem.h"
#include "Platform/System/UserDefaults.h"
#include "../KitProbe.h"
#include "Support/LanguageEnvironment.h"
#include "Support/Programs.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Service = VantoFeedbackService;
using FeedbackKind = VantoFeedbackKind;

namespace {

const char *kBaseVariable = "TAVENMOOR_FEEDBACK_BASE_URL";

// Takes a QVariant rather than a text, so that a test can also store a number or a list.
void storeBase(const QVariant &value) { Platform::UserDefaults::standard().setValue(Service::baseURLDefaultsKey(), value); }

// The page address as one fully encoded text, or "none" when the service gives no address. Without
// a base, the service falls back on the environment, the default and the site, so the caller has
// to set those up first.
QString page(VantoLanguage language, const QString &appName = u"Parvel"_s, const QString &version = u"1.4.2"_s,
             FeedbackKind kind = FeedbackKind::feature, const std::optional<QString> &base = std::nullopt)
{
    // The build number "100" is passed along but appears in none of the expected addresses.
    const auto url = Service::webFeedbackURL(appName, VantoAppVersion{version, u"100"_s}, kind, language, base);
    return url ? url->toString(QUrl::FullyEncoded) : u"none"_s;
}

// The query's form of this machine's system description, so the expected addresses hold wherever
// the tests run. The characters ( ) / : stay as they are, as they do in the page address.
QString encodedOS()
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Platform::OperatingSystem::description(), "()/:"));
}

} // namespace

TEST(VantoFeedbackService, BaseAddressComesFromOverrideEnvironmentDefaultsThenTheSite)
{
    LanguageEnvironment environment("en");
    // Clears a value the variable may have on the machine running the tests; it would outrank the
    // stored default.
    environment.set(kBaseVariable, std::nullopt);
    EXPECT_EQ(Service::resolvedBaseURL(), u"https://tavenmoor.com"_s);

    storeBase(u" https://defaults.example/ "_s);
    EXPECT_EQ(Service::resolvedBaseURL(), u"https://defaults.example"_s);
    // The stored default is still there, so this also shows that the environment goes before it.
    // Whitespace and both trailing slashes are dropped.
    environment.set(kBaseVariable, "\thttps://env.example//\n");
    EXPECT_EQ(Service::resolvedBaseURL(), u"https://env.example"_s);
    // The path inside the address is kept; only its ends are trimmed.
    EXPECT_EQ(Service::resolvedBaseURL(u"  https://override.example/path/  "_s), u"https://override.example/path"_s);

    // Blank candidates are passed over.
    EXPECT_EQ(Service::resolvedBaseURL(u"   "_s), u"https://env.example"_s);
    // Now the override is empty and the variable blank, so the search gets as far as the stored
    // default.
    environment.set(kBaseVariable, "  ");
    EXPECT_EQ(Service::resolvedBaseURL(u""_s), u"https://defaults.example"_s);
    storeBase(u"\n"_s);
    EXPECT_EQ(Service::resolvedBaseURL(), u"https://tavenmoor.com"_s);
    // A stored value that is not text counts as missing.
    storeBase(42);
    EXPECT_EQ(Service::resolvedBaseURL(), u"https://tavenmoor.com"_s);
    storeBase(QVariantList{u"https://list.example"_s});
    EXPECT_EQ(Service::resolvedBaseURL(), u"https://tavenmoor.com"_s);
    // Slashes go at both ends, and only there.
    EXPECT_EQ(Service::resolvedBaseURL(u"/https://a.example/b//"_s), u"https://a.example/b"_s);
}

TEST(VantoFeedbackService, PageAddressHasTheLanguagePathAndTheQueryInOrder)
{
    LanguageEnvironment environment("en");
    environment.set(kBaseVariable, std::nullopt);
    const QString os = encodedOS();
    EXPECT_EQ(page(VantoLanguage::en),
              u"https://tavenmoor.com/en/feedback?type=feature&source=desktop_app&os="_s + os + u"&app=parvel&version=1.4.2"_s);
    EXPECT_EQ(page(VantoLanguage::tr, u"Parvel"_s, u"1.4.2"_s, FeedbackKind::bug),
              u"https://tavenmoor.com/tr/geri-bildirim?type=bug&source=desktop_app&os="_s + os + u"&app=parvel&version=1.4.2"_s);
    // Of the languages tried here, Turkish alone has a page name of its own; the others use
    // "feedback" behind their language tag.
    EXPECT_TRUE(page(VantoLanguage::ptBR).startsWith(u"https://tavenmoor.com/pt-BR/feedback?type=feature&"_s));
    EXPECT_TRUE(page(VantoLanguage::zhHant).startsWith(u"https://tavenmoor.com/zh-Hant/feedback?"_s));

    // No letters or digits, no "app"; no short version, no "version".
    EXPECT_EQ(page(VantoLanguage::en, u" — !"_s, u""_s, FeedbackKind::newApp),
              u"https://tavenmoor.com/en/feedback?type=new_app&source=desktop_app&os="_s + os);
    // The slug keeps letters of every script, encoded as UTF-8.
    EXPECT_TRUE(page(VantoLanguage::en, u"Çok Güzel App 2.0"_s).contains(u"&app=%C3%A7okg%C3%BCzelapp20&"_s));
    // Values cannot split the query; spaces are %20 and parentheses stay.
    const QUrl odd = *Service::webFeedbackURL(u"App"_s, VantoAppVersion{u"1.0 beta&x=1+2#3%"_s, {}}, FeedbackKind::general,
                                              VantoLanguage::en, u"https://example.org/base/?old=1#frag"_s);
    // Decoding must give back the very same text. In the address & becomes %26, = %3D, + %2B, #
    // %23 and % %25, so the version stays a single value.
    EXPECT_EQ(QUrlQuery(odd).queryItemValue(u"version"_s, QUrl::FullyDecoded), u"1.0 beta&x=1+2#3%"_s);
    EXPECT_TRUE(odd.toString(QUrl::FullyEncoded).contains(u"version=1.0%20beta%26x%3D1%2B2%233%25"_s));
    // The query that came with the base address is dropped, not merged.
    EXPECT_FALSE(QUrlQuery(odd).hasQueryItem(u"old"_s));
    // Makes sure the description really holds a space before a parenthesis; otherwise the
    // comparisons above would say nothing about how those two are encoded.
    EXPECT_TRUE(os.contains(u"%20("_s));
    EXPECT_EQ(QUrlQuery(odd).queryItemValue(u"os"_s, QUrl::FullyDecoded), Platform::OperatingSystem::description());
}

TEST(VantoFeedbackService, OnlyHttpsOrLocalHttpMakesAPage)
{
    LanguageEnvironment environment("en");
    const struct {
        QString base;
        bool makesPage;
    } cases[] = {
        {u"https://feedback.example"_s, true},
        {u"HTTPS://feedback.example:8443/x"_s, true},
        {u"http://127.0.0.1:8080"_s, true},
        {u"http://127.8.9.10"_s, true},
        {u"http://localhost:9000/"_s, true},
        {u"http://[::1]:9000"_s, true},
        {u"http://feedback.example"_s, false},
        {u"http://127.0.0.1.evil.example"_s, false},
        {u"file:///etc"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"ftp://feedback.example"_s, false},
        {u"feedback.example"_s, false},
        {u"https://"_s, false},
        {u"https://bad host"_s, false},
    };
    QList<QUrl> opened;
    // Takes the place of the real opener, so no browser starts during the test. It writes to
    // `opened`, which is declared first and therefore outlives it.
    Platform::UrlOpener::ScopedHandler recorder([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    for (const auto &c : cases) {
        // openInBrowser() is called without a base, so the address goes in through the
        // environment, where page() finds it too.
        environment.set(kBaseVariable, c.base.toUtf8());
        opened.clear();
        EXPECT_EQ(page(VantoLanguage::en) != u"none"_s, c.makesPage) << qPrintable(c.base);
        Service::openInBrowser(u"Parvel"_s, VantoAppVersion{u"1.0.0"_s, {}}, FeedbackKind::bug, VantoLanguage::en);
        EXPECT_EQ(opened.size(), c.makesPage ? 1 : 0) << qPrintable(c.base);
    }
    // The same rule holds for the user default and for an override.
    environment.set(kBaseVariable, std::nullopt);
    storeBase(u"http://feedback.example"_s);
    EXPECT_EQ(page(VantoLanguage::en), u"none"_s);
    EXPECT_EQ(page(VantoLanguage::en, u"A"_s, u"1"_s, FeedbackKind::bug, u"http://127.0.0.1:1"_s).left(30), u"http://127.0.0.1:1/en/feedback"_s);
}

TEST(VantoFeedbackService, CurrentApplicationNameSkipsBlankNames)
{
    TempHome home;
    // Writes the smallest bundle that can be opened, a folder with an Info.plist, and puts `keys`
    // into its dictionary as raw XML. The file is closed before the bundle is opened, so that all
    // of it is on disk when it is read.
    const auto bundleWith = [&](const QString &name, const QByteArray &keys) {
        const QString contents = home.filePath(name + u".app/Contents"_s);
        QDir().mkpath(contents);
        QFile plist(contents + u"/Info.plist"_s);
        plist.open(QIODevice::WriteOnly);
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + keys + "</dict></plist>\n");
        plist.close();
        return *Platform::Bundle::open(home.filePath(name + u".app"_s));
    };
    // The process name comes after both bundle names and before the fallback "fb". If it were
    // empty, the last case below could not tell the two apart.
    const QString process = Platform::currentProcessName();
    ASSERT_FALSE(process.isEmpty());
    EXPECT_EQ(Service::resolvedCurrentAppName(
                  bundleWith(u"A"_s, "<key>CFBundleDisplayName</key><string> Shown </string><key>CFBundleName</key><string>B</string>"),
                  u"fb"_s),
              u"Shown"_s);
    EXPECT_EQ(Service::resolvedCurrentAppName(
                  bundleWith(u"B"_s, "<key>CFBundleDisplayName</key><string>  </string><key>CFBundleName</key><string>Named</string>"),
                  u"fb"_s),
              u"Named"_s);
    // A display name that is a number counts as missing and the blank bundle name is skipped,
    // which leaves the process name.
    EXPECT_EQ(Service::resolvedCurrentAppName(
                  bundleWith(u"C"_s, "<key>CFBundleDisplayName</key><integer>3</integer><key>CFBundleName</key><string> </string>"),
                  u"fb"_s),
              process);
}

TEST(VantoFeedbackService, TheProbePrintsPagesAndErrors)
{
    LanguageEnvironment environment("en");
    environment.set(kBaseVariable, std::nullopt);
    const QString probe = TestPrograms::path(u"kit-probe"_s);
    const QString os = encodedOS();
    // The probe follows the same rules: the slash at the end of the base goes, and "My App"
    // becomes the slug "myapp".
    EXPECT_EQ(KitProbe::run(probe, {u"feedback-url"_s, u"--app"_s, u"My App"_s, u"--version"_s, u"2.0"_s, u"--kind"_s,
                                    u"new_app"_s, u"--lang"_s, u"tr"_s, u"--base"_s, u"http://127.0.0.1:8080/"_s}),
              u"http://127.0.0.1:8080/tr/geri-bildirim?type=new_app&source=desktop_app&os="_s + os + u"&app=myapp&version=2.0"_s);
    EXPECT_EQ(KitProbe::run(probe, {u"feedback-url"_s, u"--app"_s, u"A"_s, u"--version"_s, u"1"_s, u"--kind"_s, u"bug"_s,
                                    u"--lang"_s, u"en"_s, u"--base"_s, u"http://example.org"_s}),
              u"none"_s);
    // No --base this time: the probe has to find the stored address itself, and refuse it.
    storeBase(u"file:///etc/passwd"_s);
    EXPECT_EQ(KitProbe::run(probe, {u"feedback-url"_s, u"--app"_s, u"A"_s, u"--version"_s, u"1"_s, u"--kind"_s, u"bug"_s,
                                    u"--lang"_s, u"en"_s}),
              u"none"_s);

    // The feedback-error command gets no language option, so its Turkish answer comes from this
    // stored setting.
    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), u"tr"_s);
    EXPECT_EQ(KitProbe::run(probe, {u"feedback-error"_s, u"too-many"_s, u"5"_s}), u"En fazla 5 ekran görüntüsü ekleyebilirsiniz."_s);
    EXPECT_EQ(KitProbe::run(probe, {u"feedback-error"_s, u"server-rejected"_s, u"HTTP 503"_s}), u"HTTP 503"_s);
    QString standardError;
    // An unknown case leaves standard output empty; the complaint goes to standard error.
    EXPECT_EQ(KitProbe::run(probe, {u"feedback-error"_s, u"no-such-case"_s}, &standardError), QString());
    EXPECT_TRUE(standardError.contains(u"unknown feedback error: no-such-case"_s));
}
