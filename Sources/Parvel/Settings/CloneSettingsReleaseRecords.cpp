#include "Parvel/Settings/CloneSettingsSheetView.h"

using namespace Qt::StringLiterals;

namespace {

VantoReleaseLogRecord record(const QString &time, const QString &from, const QString &to, qint64 fromBuild, qint64 toBuild,
                             const QString &bump, const QString &section, const QString &summary, const QString &turkish,
                             const QString &english)
{
    VantoReleaseLogRecord r;
    r.timestamp = u"2026-11-26T"_s + time + u":00+03:00"_s;
    r.app = u"Parvel"_s;
    r.fromVersion = from;
    r.toVersion = to;
    r.fromBuild = fromBuild;
    r.toBuild = toBuild;
    r.bumpKind = bump;
    r.section = section;
    r.summary = summary;
    r.details = {turkish, english};
    return r;
}

} // namespace

const QList<VantoReleaseLogRecord> &CloneSettingsSheetView::defaultReleaseRecords()
{
    static const QList<VantoReleaseLogRecord> records{
        record(u"13:52"_s, u"1.1.2"_s, u"1.1.3"_s, 109, 110, u"patch"_s, u"Fixed"_s,
               u"Eliminated duplicate unlabeled Dock icon by launching clones via zero-copy APFS In-Place execv with preserved CFBundleName and safe runtime entitlements"_s,
               u"TR: Klon açıldığında Dock'ta 2 simge (biri etiketli, biri etiketsiz) görünme sorunu kökten çözüldü: artık klonlar sıfır-ekstra-alan APFS Copy-on-Write paketi içinde doğrudan aynı PID üzerinden (in-place execv) çalıştırılır; Dock'ta ve ⌘Tab'da yalnızca tek bir etiketli simge görünür."_s,
               u"EN: Fixed duplicate unlabeled Dock icon appearing alongside labeled clones by using zero-copy APFS Copy-on-Write in-place execv launch with preserved CFBundleName (for Electron/Chromium Helper compatibility) and filtered safe runtime entitlements."_s),
        record(u"13:38"_s, u"1.1.1"_s, u"1.1.2"_s, 108, 109, u"patch"_s, u"Added"_s,
               u"Added visibility-gated live RAM telemetry refresh (0% idle CPU), APFS profile fork (copy with data & settings), collapsible redacted Launch Command preview & extended parvel:// automation deep links"_s,
               u"TR: Pencere görünürken çalışan klonların RAM bilgisini 5 saniyede bir güncelleyen (kapalı/simge durumunda %0 CPU) canlı izleyici, ayar+veriyle APFS kopyalama (Fork), Denetçi'de gizli anahtar maskeli Başlatma Komutu önizlemesi ve Raycast/Kestirmeler için genişletilmiş parvel:// derin bağlantıları eklendi."_s,
               u"EN: Added visibility-gated 5-second live RAM telemetry refresh (0.0% idle CPU when closed/minimized), APFS profile fork ('Fork Copy with Settings & Data'), collapsible redacted Launch Command & Deep-Link preview in Inspector, and extended parvel:// automation URLs."_s),
        record(u"13:34"_s, u"1.1.0"_s, u"1.1.1"_s, 107, 108, u"patch"_s, u"Added"_s,
               u"Global per-clone hotkeys (zero-TCC Carbon), accurate multi-process RAM tree telemetry, safe Cache Cleaner (preserves logins), Account Notes, Favorites & Sorting, per-clone Startup Auto-Launch, Live Overview Strip & 1-click Doctor Auto-Fix"_s,
               u"TR: Her klon için Erişilebilirlik izni gerektirmeyen global klavye kısayolu (ör. ⌃⌥1 ile her yerden anında aç/öne getir), Electron/Chromium alt süreçlerini dahil eden gerçek süreç ağacı RAM ölçümü, oturumları silmeden önbellek temizleyici (Önbelleği Temizle), Hesap Notu alanı, Favori yıldız + Sıralama, klon bazlı açılışta otomatik başlatma, canlı özet şeridi ve Doktor tek tık Tamamını Onar eklendi."_s,
               u"EN: Added zero-TCC per-clone global launch/switch hotkeys, full process-tree RAM & helper process count via proc_listchildpids, safe login-preserving Cache Cleaner (GUI + CLI), Account Notes, Favorites & Sort picker, per-clone Startup Auto-Launch, Live Overview Summary Strip, and 1-click Doctor Auto-Fix."_s),
        record(u"13:10"_s, u"1.0.6"_s, u"1.1.0"_s, 106, 107, u"minor"_s, u"Added"_s,
               u"Per-clone Proxy (HTTP/HTTPS/SOCKS5 including native WebKit proxy), portable Backup/Restore (.parvel.zip), Web App Dock unread badges + Find-in-Page + Favicon fetcher + User-Agent presets, automatic .app rename on name change & Menu Bar Groups/RAM/Stop All"_s,
               u"TR: Her klon için bağımsız Proxy (HTTP/HTTPS/SOCKS5 — Chromium/Electron, env ve yerel WebKit ProxyConfiguration), sembolik bağ korumalı Yedekle/İçe Aktar (.parvel.zip), Web Uygulamalarında canlı Dock okunmamış rozeti + sayfa içi arama (⌘F) + site ikonu getirme + User-Agent seçici, klon adı değişince .app dosyasının otomatik yeniden adlandırılması ve Menü Çubuğuna Çalışma Grupları + canlı RAM + Tümünü Durdur eklendi."_s,
               u"EN: Added per-clone HTTP/HTTPS/SOCKS5 proxy isolation (native WebKit ProxyConfiguration + Chromium/Electron flags + env vars), symlink-safe & Zip-Slip-hardened portable backup/import (.parvel.zip), Web App Dock unread badge sync + Find-in-Page (⌘F) + Favicon fetcher + User-Agent presets, automatic .app bundle rename & Dock sync on rename, and Menu Bar Workspace Groups, live RAM & Stop All."_s),
        record(u"12:58"_s, u"1.0.5"_s, u"1.0.6"_s, 105, 106, u"patch"_s, u"Added"_s,
               u"Added 'Add clone to macOS Dock' option (ON by default) across Wizard, Quick Clone, Clone Cards, Inspector, Settings & CLI with automatic cleanup on delete"_s,
               u"TR: Yeni klon oluşturma sihirbazına, hızlı klonlamaya, Ayarlar'a ve CLI'ye varsayılan olarak açık 'Klonu macOS Dock'a ekle' seçeneği eklendi. Mevcut klonlar için kart ve Denetçi üzerinden tek tıkla Dock'a ekleme/kaldırma yapılabilir; klon silindiğinde Dock simgesi de otomatik temizlenir."_s,
               u"EN: Added 'Add clone(s) to macOS Dock automatically' (ON by default) across the Creation Wizard, Quick Clone, Settings, and CLI, plus 1-click Dock pin/unpin controls on clone cards and Inspector and automatic Dock cleanup when deleting clones."_s),
        record(u"12:42"_s, u"1.0.4"_s, u"1.0.5"_s, 104, 105, u"patch"_s, u"Fixed"_s,
               u"Fixed titlebar button truncation, redesigned clone cards into a 2-tier non-wrapping layout, fixed sidebar label clipping & segmented picker alignment"_s,
               u"TR: Başlık çubuğundaki kırpılan butonlar ('D', '...', 'Y') düzeltildi; klon kartı 2 katmanlı temiz düzene geçirilerek başlık, rozet ve canlı PID/RAM/Disk satırlarının dikey kırılması giderildi; sol menü başlıkları ve Denetçi segmented sekmelerinin hizalaması düzeltildi."_s,
               u"EN: Fixed titlebar button truncation, redesigned clone cards into a clean 2-tier layout eliminating vertical badge/status wrapping, removed sidebar label truncation, and fixed segmented picker & form grid alignment across Inspector, Wizard, and Settings."_s),
        record(u"12:35"_s, u"1.0.3"_s, u"1.0.4"_s, 103, 104, u"patch"_s, u"Fixed"_s,
               u"Fixed existing account bleeding into Electron/AI IDE clones (Antigravity, Claude, Cursor, VS Code) by isolating HOME + CFFIXED_USER_HOME + --use-mock-keychain"_s,
               u"TR: Antigravity (~/.gemini), Claude (~/.claude), Cursor (~/.cursor), VS Code ve Electron klonlarının mevcut hesabı açması sorunu giderildi: artık --user-data-dir yanında HOME, CFFIXED_USER_HOME (macOS NSHomeDirectory/Application Support/Preferences yönlendirmesi) ve --use-mock-keychain birlikte izole edilir; klon tamamen sıfır oturumla açılır."_s,
               u"EN: Fixed Electron/AI IDE clones (Antigravity, Claude, Cursor, VS Code, Discord, Slack) loading the existing logged-in account by combining --user-data-dir with full Virtual HOME, macOS CFFIXED_USER_HOME, and --use-mock-keychain isolation by default."_s),
        record(u"11:38"_s, u"1.0.2"_s, u"1.0.3"_s, 102, 103, u"patch"_s, u"Improved"_s,
               u"Added direct Delete button on every clone card, right-click menu, ⌘⌫ shortcut & live MB storage breakdown confirmation sheet"_s,
               u"TR: Her klon kartına görünür Sil butonu, sağ tık menüsü, ⌘⌫ kısayolu ve Denetçi alt çubuğuna Sil butonu eklendi. Silme penceresi kısayol (.app) boyutu, izole profil veri boyutu + dosya sayısı ve toplam kazanılacak MB alanını anlık hesaplayıp silme sonrası kalıcı raporda gösterir."_s,
               u"EN: Added visible Delete buttons on every clone card, right-click context menu, Inspector footer, and ⌘⌫ shortcut, backed by a real-time MB storage breakdown confirmation sheet (shortcut .app size, isolated profile data size & file count, and total freed MB)."_s),
        record(u"11:15"_s, u"1.0.1"_s, u"1.0.2"_s, 101, 102, u"patch"_s, u"Added"_s,
               u"Full control set: 3-step wizard and 3-tab inspector with outlined icon labels, live Dock icon effects (running/closed, power/battery), Info.plist overrides and Open With URL forwarding"_s,
               u"TR: Tüm kısayol görünüm ayarları eklendi (özel simge seçme ve sıfırlama, dış çizgili yazı, yazı tipi, boyut, renk, piksel cinsinden çizgi kalınlığı ve konum), Dock simge efektleri (canlı Dock önizlemesi, çalışırken/kapalıyken ve prizde/pilde profilleri, kare hızı, hız, opaklık, doygunluk, ölçek, süperelips veya daire maskesi) ve gelişmiş başlatma seçenekleri (Info.plist geçersiz kılmaları, Birlikte Aç ve URL yönlendirme)."_s,
               u"EN: Added the full set of controls across the 3-step wizard and the 3-tab inspector: custom icon browse and reset, direct outlined icon label controls, live Dock effects with running/closed and power/battery profiles, Info.plist overrides, and Open With and URL forwarding."_s),
        record(u"10:05"_s, u"1.0.0"_s, u"1.0.1"_s, 100, 101, u"patch"_s, u"Fixed"_s,
               u"Removed the macOS privacy prompt for other apps' data by starting clones through LaunchServices, moved storage to ~/ParvelData/ and added a custom data folder per clone"_s,
               u"TR: Klon verileri ~/Library/Application Support/Parvel dışına (~/ParvelData/) taşındı, her klon için ayrı klasör seçimi eklendi, başlatıcı yerel NSWorkspace LaunchServices ile güncellendi ve eski klonlar için tek tık Taşı ve Düzelt eklendi."_s,
               u"EN: Moved clone profiles outside protected ~/Library/Application Support/ to ~/ParvelData/, added per-clone custom folder picker in Wizard/Inspector/CLI, upgraded launcher to native NSWorkspace LaunchServices preserving target TCC identity, and added 1-click legacy migration."_s),
        record(u"01:15"_s, u"0.0.0"_s, u"1.0.0"_s, 0, 100, u"initial"_s, u"Added"_s,
               u"Initial release of Parvel — SEO-friendly native macOS App Cloner, Multi-Instance Launcher & Isolated Web App Studio"_s,
               u"TR: Herhangi bir Mac uygulamasını ek disk alanı kullanmadan yan yana 2-3 veya daha fazla kez çalıştıran yerel uygulama: otomatik Chromium, Electron, VS Code, Firefox, HOME, \"open -n\" ve APFS copy-on-write algılama, özel rozetli Dock simgesi üretici, izole WebKit web uygulamaları, çalışma grupları, menü çubuğu denetleyicisi ve parvel komut satırı aracı."_s,
               u"EN: A native macOS app cloner and multi-instance launcher with auto-detected Chromium, Electron, VS Code, Firefox, HOME, \"open -n\" and APFS copy-on-write isolation, a Core Graphics badged Dock icon composer, isolated web-view web apps, workspace launch groups, a lazy zero-CPU menu-bar controller and the headless parvel command-line tool."_s),
    };
    return records;
}
