/*
 * Holds the English and Turkish wording for the ways a clone's data is kept apart, and tells which
 * of them count as a native program with a virtual home. The functions keep no shared state: a
 * strategy or a switch position goes in with a language, and a string comes out. Where both texts
 * are written here, vantoText() chooses between them. title(), shortBadge() and summary() switch
 * over the same enumeration, so a new strategy needs a case in all three and a decision in
 * isNativeVirtualHome().
 */
#include "ParvelCore/Model/IsolationStrategy.h"

#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

namespace {

// A term as a badge: its first letter upper case, in any script that has one.
QString capitalized(QString term)
{
    // Indexing needs at least one character, so an empty term is returned as it came. The
    // parameter is a copy, so the caller's string stays as it was: "clone" comes back as "Clone".
    if (!term.isEmpty())
        term[0] = term[0].toUpper();
    return term;
}

} // namespace

bool isNativeVirtualHome(IsolationStrategy strategy)
{
    // autoDetect counts as a match although it names no concrete method. The three profile
    // strategies and systemLaunch give false, and so would a strategy added later until it is
    // listed here.
    return strategy == IsolationStrategy::homeOverride || strategy == IsolationStrategy::apfsBundleClone ||
           strategy == IsolationStrategy::autoDetect;
}

QString ownSessionBusText(VantoLanguage language)
{
    // Starts in lower case and has no final period, so it fits inside a longer sentence;
    // ownSessionBusTitle() has the form that stands alone.
    return vantoText(u"a session bus of its own: a new instance with its own settings"_s,
                     u"kendine ait bir oturum veri yolu: kendi ayarlarıyla yeni bir örnek"_s, language);
}

QString ownSessionBusTitle(VantoLanguage language)
{
    return vantoText(u"A session bus of its own"_s, u"Kendine ait bir oturum veri yolu"_s, language);
}

QString ownSessionBusExplanation(bool on, VantoLanguage language)
{
    // The pieces of a text are joined at compile time before the _s suffix applies, and the
    // unprefixed ones take on the u of the first. Nothing is put between them: the space that ends
    // a piece has to stay, or two words run together.
    if (on)
        return vantoText(u"On: the clone is a new instance of the program, even while the program or another clone runs. Its "
                         "settings stay in its home, and with Full Account Isolation its passwords go to a keyring of its own. "
                         "Notifications still reach your desktop."_s,
                         u"Açık: program ya da başka bir klon çalışırken bile klon programın yeni bir örneğidir. Ayarları kendi "
                         "ana klasöründe kalır; Tam Hesap İzolasyonu ile parolaları kendine ait bir anahtarlığa gider. "
                         "Bildirimler masaüstünüze ulaşmaya devam eder."_s,
                         language);
    // Reached only when the switch is off. This text answers the one above point by point
    // (instance, keyring, settings), so a change in what the bus does touches both.
    return vantoText(u"Off: the clone uses your session bus, as before: it shares the program's running instance and your "
                     "keyring. Its settings stay in a file in its home."_s,
                     u"Kapalı: klon önceden olduğu gibi sizin oturum veri yolunuzu kullanır: programın çalışan örneğini ve "
                     "anahtarlığınızı paylaşır. Ayarları kendi ana klasöründeki bir dosyada kalır."_s,
                     language);
}

QString title(IsolationStrategy strategy, VantoLanguage language)
{
    switch (strategy) {
    case IsolationStrategy::autoDetect:
        return vantoText(u"Auto-Detect (Recommended)"_s, u"Otomatik Algıla (Önerilen)"_s, language);
    case IsolationStrategy::chromiumProfile:
        return vantoText(u"Chromium Profile (--user-data-dir)"_s, u"Chromium Profili (--user-data-dir)"_s, language);
    case IsolationStrategy::electronProfile:
        return vantoText(u"Electron Profile + Isolation"_s, u"Electron Profil + İzolasyon"_s, language);
    case IsolationStrategy::geckoProfile:
        return vantoText(u"Firefox / Gecko (-no-remote -profile)"_s, u"Firefox / Gecko (-no-remote -profile)"_s,
                         language);
    case IsolationStrategy::homeOverride:
        return vantoText(u"Virtual HOME Override"_s, u"Sanal HOME İzolasyonu"_s, language);
    case IsolationStrategy::systemLaunch:
        return vantoText(u"System Multi-Instance Launch"_s, u"Sistem Çoklu Açılış"_s, language);
    case IsolationStrategy::apfsBundleClone:
        return vantoText(u"Copy-on-Write Bundle Clone"_s, u"Yazınca Kopyalanan Paket Klonu"_s, language);
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the
    // result is then a null, and so empty, string. With no default label above, a compiler that
    // checks enum switches can report a strategy without a case.
    return {};
}

QString shortBadge(IsolationStrategy strategy, VantoLanguage language)
{
    // Four badges are fixed words and ignore the language. autoDetect chooses between two texts,
    // and the last two strategies ask VantoPlatformTerms for a term in the given language.
    switch (strategy) {
    case IsolationStrategy::autoDetect: return vantoText(u"Auto"_s, u"Oto"_s, language);
    case IsolationStrategy::chromiumProfile: return u"Chromium"_s;
    case IsolationStrategy::electronProfile: return u"Electron"_s;
    case IsolationStrategy::geckoProfile: return u"Gecko"_s;
    case IsolationStrategy::homeOverride: return u"HOME"_s;
    // Capitalized because a badge stands alone; summary() sets the copy-on-write term inside a
    // sentence and uses it as returned.
    case IsolationStrategy::systemLaunch: return capitalized(VantoPlatformTerms::newInstance(language));
    case IsolationStrategy::apfsBundleClone: return capitalized(VantoPlatformTerms::copyOnWriteClone(language));
    }
    return {};
}

QString summary(IsolationStrategy strategy, VantoLanguage language)
{
    switch (strategy) {
    case IsolationStrategy::autoDetect:
        return vantoText(
            u"Inspects the app bundle and chooses the cleanest zero-copy profile isolation automatically."_s,
            u"Uygulama paketini inceler ve en temiz sıfır-kopya profil izolasyonunu otomatik seçer."_s, language);
    case IsolationStrategy::chromiumProfile:
        return vantoText(u"Passes an isolated --user-data-dir so Chrome, Brave, Arc, Edge, or Opera run completely "
                         "separate accounts side-by-side."_s,
                         u"Chrome, Brave, Arc, Edge veya Opera'nın ayrı hesaplarla yan yana çalışması için izole "
                         "--user-data-dir verir."_s,
                         language);
    case IsolationStrategy::electronProfile:
        return vantoText(u"Isolates Electron user data (Discord, Slack, Claude, Notion, VS Code, Cursor) without "
                         "duplicating the app binary."_s,
                         u"Uygulama dosyasını kopyalamadan Electron verilerini (Discord, Slack, Claude, Notion, VS "
                         "Code, Cursor) izole eder."_s,
                         language);
    case IsolationStrategy::geckoProfile:
        return vantoText(
            u"Launches Firefox, Zen, Floorp, or Thunderbird with -no-remote -profile for independent sessions."_s,
            u"Firefox, Zen, Floorp veya Thunderbird için bağımsız oturum açan -no-remote -profile bayraklarını "
            "kullanır."_s,
            language);
    case IsolationStrategy::homeOverride:
        return vantoText(u"Redirects HOME into an isolated container while selectively sharing chosen folders "
                         "(Desktop, Downloads, .ssh, .gitconfig) via symlinks."_s,
                         u"HOME dizinini izole konteynere yönlendirir; seçtiğiniz klasörleri (Masaüstü, İndirilenler, "
                         ".ssh, .gitconfig) sembolik bağla paylaşır."_s,
                         language);
    case IsolationStrategy::systemLaunch:
        return vantoText(u"Starts the app's own executable as a new, detached instance, for apps that refuse a second "
                         "copy started directly or keep one shared data folder."_s,
                         u"Doğrudan başlatılan ikinci bir kopyayı reddeden veya tek bir ortak veri klasörü tutan "
                         "uygulamaları kendi çalıştırılabilir dosyasından yeni, bağımsız bir örnek olarak başlatır."_s,
                         language);
    // The braces confine the local variable to this case. Without them, a case added below would
    // jump past its initialization, which does not compile.
    case IsolationStrategy::apfsBundleClone:
    {
        // The clone takes no extra room only where the file system shares blocks (a reflink).
        const QString clone = VantoPlatformTerms::copyOnWriteClone(language);
        // Both sentences are built before one is chosen. With a term X the English one ends "where
        // the file system allows it (X)."; the brackets and the period come from the pieces around
        // the term.
        return vantoText(u"Creates an app bundle with a distinct Bundle ID and custom Dock icon that takes no extra "
                         "disk space where the file system allows it ("_s +
                             clone + u")."_s,
                         u"Benzersiz Bundle ID'li ve özel Dock simgeli, dosya sisteminin izin verdiği yerde diskte ek "
                         "yer kaplamayan bir uygulama paketi üretir ("_s +
                             clone + u")."_s,
                         language);
    }
    }
    return {};
}
