/*
 * Gives the clone engine's failures a text in English or Turkish. The named factories in the class
 * reach the private constructor, which stores a kind, a payload and up to two notes, and renders
 * the English description once for what(). localizedDescription() builds its text anew from those
 * stored values at each call, so an error can be caught first and shown in the user's language
 * later. A new kind needs a case there, or both texts come out empty.
 */
#include "ParvelCore/Model/ParvelError.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

// Members are initialized in the order the class declares them, not the order written here. m_what
// has to stay declared last, because localizedDescription() reads the kind, the payload and the
// notes, which must already be constructed. It also has to read the members and not the
// parameters, whose contents have been moved away by then.
ParvelError::ParvelError(Kind kind, QString payload, QString noteEN, QString noteTR)
    : m_kind(kind)
    , m_payload(std::move(payload))
    , m_noteEN(std::move(noteEN))
    , m_noteTR(std::move(noteTR))
    , m_what(localizedDescription(VantoLanguage::en).toUtf8())
{
}

QString ParvelError::localizedDescription(VantoLanguage language) const
{
    const QString &p = m_payload;
    switch (m_kind) {
    case Kind::targetAppNotFound:
        return vantoText(u"The source application could not be found at "_s + p + u'.',
                         u"Kaynak uygulama belirtilen konumda bulunamadı: "_s + p + u'.', language);
    // Each language has a whole sentence of its own, since the payload's place differs: for
    // "Foo.app" the English text ends "inside Foo.app." while the Turkish one begins with
    // "Foo.app".
    case Kind::targetExecutableNotFound:
        return vantoText(u"Could not locate the main executable inside "_s + p + u'.',
                         p + u" paketi içindeki ana çalıştırılabilir dosya bulunamadı."_s, language);
    case Kind::invalidWebURL:
        return vantoText(u"Please enter a valid web address (https://…). Value provided: "_s + p,
                         u"Lütfen geçerli bir web adresi (https://…) girin. Girilen değer: "_s + p, language);
    case Kind::shortcutAlreadyExists:
        return vantoText(u"A shortcut bundle already exists at "_s + p + u". Choose a different name."_s,
                         u"Bu konumda zaten bir kısayol uygulaması var: "_s + p + u". Farklı bir ad seçin."_s, language);
    case Kind::iconGenerationFailed:
        return vantoText(u"Could not compose the custom app icon: "_s + p,
                         u"Özel uygulama ikonu oluşturulamadı: "_s + p, language);
    case Kind::bundleCreationFailed:
        return vantoText(u"Failed to assemble the clone application bundle: "_s + p,
                         u"Klon uygulama paketi oluşturulamadı: "_s + p, language);
    case Kind::cloneNotFound:
        return vantoText(u"No clone matched '"_s + p + u"'."_s,
                         u"'"_s + p + u"' ile eşleşen bir klon bulunamadı."_s, language);
    case Kind::unsafeCleanupPath:
        return vantoText(u"Refused to delete data outside the Parvel profiles folder: "_s + p,
                         u"Parvel profil dizini dışındaki bir yolun silinmesi güvenlik nedeniyle reddedildi: "_s + p,
                         language);
    // The one kind whose text uses neither payload nor notes; its factory passes an empty payload.
    case Kind::launcherHelperMissing:
        return vantoText(u"The embedded Parvel micro-launcher binary (parvel-launcher) could not be located. "
                         "Rebuild or reinstall Parvel."_s,
                         u"Gömülü Parvel başlatıcı ikilisi (parvel-launcher) bulunamadı. "
                         "Parvel'i yeniden derleyin veya kurun."_s,
                         language);
    case Kind::profileFolderNotEmpty:
        return vantoText(u"The chosen profile folder is not empty: "_s + p + u". Choose an empty or new folder."_s,
                         u"Seçilen profil klasörü boş değil: "_s + p + u". Boş ya da yeni bir klasör seçin."_s,
                         language);
    case Kind::notAnApplicationBundle:
        return vantoText(u"Could not inspect application bundle at "_s + p,
                         p + u" konumundaki uygulama paketi incelenemedi"_s, language);
    // The payload arrives already joined by the factory: entry "a.desktop" with reason "no
    // program" reads "Could not clone the desktop entry a.desktop: no program". The reason is
    // therefore the same in both languages.
    case Kind::desktopEntryUnusable:
        return vantoText(u"Could not clone the desktop entry "_s + p, u"Masaüstü girdisi klonlanamadı: "_s + p, language);
    // Only the note depends on the language here; the name and the colon are shared.
    case Kind::applicationUnavailable:
        return p + u": "_s + vantoText(m_noteEN, m_noteTR, language);
    case Kind::desktopEntryNotFound:
        return vantoText(u"No desktop entry was found at "_s + p, u"Şu konumda masaüstü girdisi bulunamadı: "_s + p, language);
    case Kind::desktopEntryUnreadable:
        return vantoText(u"The desktop entry cannot be read: "_s + p, u"Masaüstü girdisi okunamıyor: "_s + p, language);
    case Kind::desktopEntryWithoutProgram:
        return vantoText(u"The desktop entry "_s + p + u" has no program to run."_s,
                         u"Masaüstü girdisi "_s + p + u" çalıştırılacak bir program içermiyor."_s, language);
    case Kind::archiveNotFound:
        return vantoText(u"Backup archive not found: "_s + p, u"Yedek arşivi bulunamadı: "_s + p, language);
    case Kind::unsafeArchiveEntry:
        return vantoText(u"The backup holds an unsafe entry: "_s + p, u"Yedek güvenli olmayan bir girdi içeriyor: "_s + p,
                         language);
    case Kind::profileWithoutMarker:
        return vantoText(p + u" is not a profile folder Parvel made for this clone (no .parvel-profile marker names it): Parvel does not move, clean or erase it."_s,
                         p + u" Parvel'in bu klon için oluşturduğu bir profil klasörü değil (onu adlandıran bir .parvel-profile işareti yok): Parvel onu taşımaz, temizlemez ve silmez."_s,
                         language);
    case Kind::profileReachedThroughLink:
        return vantoText(p + u" is a symbolic link or is reached through one: Parvel does not move, clean or erase a profile through a link."_s,
                         p + u" sembolik bir bağlantı ya da bir bağlantı üzerinden ulaşılıyor: Parvel bir profili bağlantı üzerinden taşımaz, temizlemez ve silmez."_s,
                         language);
    case Kind::userOwnFolder:
        return vantoText(p + u" is one of your own folders, not a clone's profile: Parvel does not use, move, clean or erase it."_s,
                         p + u" sizin kendi klasörlerinizden biri, bir klonun profili değil: Parvel onu kullanmaz, taşımaz, temizlemez ve silmez."_s,
                         language);
    // The notes carry the reason and the payload the folder: "disk full" and "/a/b" give "Moving
    // the profile failed (disk full); everything already moved was put back in /a/b." When no
    // Turkish reason was given, the factory has stored the English one in its place, so the
    // Turkish brackets are not left empty.
    case Kind::profileMoveUndone:
        return vantoText(u"Moving the profile failed ("_s + m_noteEN + u"); everything already moved was put back in "_s + p + u'.',
                         u"Profil taşınamadı ("_s + m_noteTR + u"); taşınmış olan her şey "_s + p + u" konumuna geri kondu."_s,
                         language);
    // Same fields as the case above but the opposite outcome: the folder named here still holds
    // data that did not get back.
    case Kind::profileMoveNotUndone:
        return vantoText(u"Moving the profile failed ("_s + m_noteEN + u"), and what could not be put back is still in "_s + p + u'.',
                         u"Profil taşınamadı ("_s + m_noteTR + u") ve geri konulamayanlar hâlâ "_s + p + u" içinde."_s,
                         language);
    }
    // Reached only by a value that is no enumerator of Kind.
    return {};
}

const char *ParvelError::what() const noexcept
{
    // Returns the bytes made in the constructor, so nothing is allocated or translated here and
    // the noexcept promise holds. The pointer belongs to this object and must not be used after
    // the exception is destroyed or assigned to.
    return m_what.constData();
}
