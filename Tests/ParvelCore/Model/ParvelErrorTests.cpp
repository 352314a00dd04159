/*
 * Checks ParvelError as a value: the kind, code and texts each factory function gives it, how it
 * behaves when thrown, and when two errors are equal. One table holds an error per row with its
 * expected texts, and a single loop applies the same checks to each row while it gathers the
 * codes, which are compared once the loop is done. The language is passed with each request for a
 * text, except to what(), which takes none and must answer in English.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelError.h"

#include <QSet>

#include <gtest/gtest.h>

#include <iterator>

using namespace Qt::StringLiterals;

// Each error by itself: its kind and its texts, whatever order the kinds are declared in; no two
// kinds share a code.
TEST(ParvelError, DescriptionsInBothLanguages)
{
    using Kind = ParvelError::Kind;
    // Rows are filled by position: error, kind, English, Turkish. Both texts are QStrings, so the
    // compiler would accept a swapped pair.
    const struct {
        ParvelError error;
        Kind kind;
        // The payload appears unchanged in both texts, but its place may differ: 'work' ends the
        // English sentence for cloneNotFound and begins the Turkish one. Errors with two payloads
        // join them with a colon, as in "/e/x.desktop: no such entry", and launcherHelperMissing
        // takes none.
        QString english, turkish;
    } cases[] = {
        {ParvelError::targetAppNotFound(u"/A.app"_s), Kind::targetAppNotFound,
         u"The source application could not be found at /A.app."_s, u"Kaynak uygulama belirtilen konumda bulunamadı: /A.app."_s},
        {ParvelError::targetExecutableNotFound(u"Example.app"_s), Kind::targetExecutableNotFound,
         u"Could not locate the main executable inside Example.app."_s,
         u"Example.app paketi içindeki ana çalıştırılabilir dosya bulunamadı."_s},
        {ParvelError::invalidWebURL(u"ftp:x"_s), Kind::invalidWebURL,
         u"Please enter a valid web address (https://…). Value provided: ftp:x"_s,
         u"Lütfen geçerli bir web adresi (https://…) girin. Girilen değer: ftp:x"_s},
        {ParvelError::shortcutAlreadyExists(u"/S.app"_s), Kind::shortcutAlreadyExists,
         u"A shortcut bundle already exists at /S.app. Choose a different name."_s,
         u"Bu konumda zaten bir kısayol uygulaması var: /S.app. Farklı bir ad seçin."_s},
        {ParvelError::iconGenerationFailed(u"no image"_s), Kind::iconGenerationFailed,
         u"Could not compose the custom app icon: no image"_s, u"Özel uygulama ikonu oluşturulamadı: no image"_s},
        {ParvelError::bundleCreationFailed(u"cp: denied"_s), Kind::bundleCreationFailed,
         u"Failed to assemble the clone application bundle: cp: denied"_s, u"Klon uygulama paketi oluşturulamadı: cp: denied"_s},
        {ParvelError::cloneNotFound(u"work"_s), Kind::cloneNotFound, u"No clone matched 'work'."_s,
         u"'work' ile eşleşen bir klon bulunamadı."_s},
        {ParvelError::unsafeCleanupPath(u"/etc"_s), Kind::unsafeCleanupPath,
         u"Refused to delete data outside the Parvel profiles folder: /etc"_s,
         u"Parvel profil dizini dışındaki bir yolun silinmesi güvenlik nedeniyle reddedildi: /etc"_s},
        {ParvelError::launcherHelperMissing(), Kind::launcherHelperMissing,
         u"The embedded Parvel micro-launcher binary (parvel-launcher) could not be located. Rebuild or reinstall Parvel."_s,
         u"Gömülü Parvel başlatıcı ikilisi (parvel-launcher) bulunamadı. Parvel'i yeniden derleyin veya kurun."_s},
        {ParvelError::profileFolderNotEmpty(u"/home/u/Work"_s), Kind::profileFolderNotEmpty,
         u"The chosen profile folder is not empty: /home/u/Work. Choose an empty or new folder."_s,
         u"Seçilen profil klasörü boş değil: /home/u/Work. Boş ya da yeni bir klasör seçin."_s},
        {ParvelError::notAnApplicationBundle(u"/home/u"_s), Kind::notAnApplicationBundle,
         u"Could not inspect application bundle at /home/u"_s, u"/home/u konumundaki uygulama paketi incelenemedi"_s},
        {ParvelError::desktopEntryUnusable(u"/e/x.desktop"_s, u"no such entry"_s), Kind::desktopEntryUnusable,
         u"Could not clone the desktop entry /e/x.desktop: no such entry"_s,
         u"Masaüstü girdisi klonlanamadı: /e/x.desktop: no such entry"_s},
        {ParvelError::desktopEntryNotFound(u"x.desktop"_s), Kind::desktopEntryNotFound,
         u"No desktop entry was found at x.desktop"_s, u"Şu konumda masaüstü girdisi bulunamadı: x.desktop"_s},
        {ParvelError::desktopEntryUnreadable(u"/e/x.desktop"_s, u"line 1: not a key and value"_s), Kind::desktopEntryUnreadable,
         u"The desktop entry cannot be read: /e/x.desktop: line 1: not a key and value"_s,
         u"Masaüstü girdisi okunamıyor: /e/x.desktop: line 1: not a key and value"_s},
        {ParvelError::desktopEntryWithoutProgram(u"/e/x.desktop"_s), Kind::desktopEntryWithoutProgram,
         u"The desktop entry /e/x.desktop has no program to run."_s,
         u"Masaüstü girdisi /e/x.desktop çalıştırılacak bir program içermiyor."_s},
        {ParvelError::archiveNotFound(u"/b.zip"_s), Kind::archiveNotFound, u"Backup archive not found: /b.zip"_s,
         u"Yedek arşivi bulunamadı: /b.zip"_s},
        {ParvelError::unsafeArchiveEntry(u"../x"_s), Kind::unsafeArchiveEntry, u"The backup holds an unsafe entry: ../x"_s,
         u"Yedek güvenli olmayan bir girdi içeriyor: ../x"_s},
    };
    // A set drops repeats, so two kinds with the same code leave it smaller than the table.
    QSet<int> codes;
    for (const auto &c : cases) {
        // Labels the checks whose own failure output would not tell which row they belong to.
        const std::string what = c.english.toStdString();
        EXPECT_EQ(c.error.kind(), c.kind) << what;
        codes.insert(c.error.code());
        EXPECT_EQ(c.error.localizedDescription(VantoLanguage::en), c.english);
        EXPECT_EQ(c.error.localizedDescription(VantoLanguage::tr), c.turkish) << what;
        // The bytes are read as UTF-8 because the texts are not all ASCII: the one for
        // invalidWebURL contains an ellipsis character.
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.english);
    }
    // With 17 rows, one shared code would leave 16 entries. The cast gives both sides the signed
    // type that QSet::size returns.
    EXPECT_EQ(codes.size(), qsizetype(std::size(cases)));
}

TEST(ParvelError, EmptyPayloadAndThrowing)
{
    // A null string leaves a gap where the payload would stand, here between "at " and the full
    // stop; the rest of the sentence stays and no placeholder shows.
    EXPECT_EQ(ParvelError::targetAppNotFound(QString()).localizedDescription(VantoLanguage::en),
              u"The source application could not be found at ."_s);
    // Catching the base class shows that code which knows only std::exception still gets the
    // message. The catch is by reference, since a copy would be cut down to the base and lose the
    // text. An error of an unrelated type would pass this handler and fail the test.
    try {
        throw ParvelError::cloneNotFound(u"x"_s);
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "No clone matched 'x'.");
    }
    // Two errors built separately are equal by content, not by identity.
    EXPECT_EQ(ParvelError::cloneNotFound(u"a"_s), ParvelError::cloneNotFound(u"a"_s));
    // The payload is the same on both sides, so only the kind can tell them apart.
    EXPECT_FALSE(ParvelError::cloneNotFound(u"a"_s) == ParvelError::invalidWebURL(u"a"_s));
}
