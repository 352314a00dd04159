#include "Parvel/Settings/CloneSettingsSheetView.h"

using namespace Qt::StringLiterals;

// The releases of this program, shown when the shipped release log cannot be read: the same
// record the log holds.
const QList<VantoReleaseLogRecord> &CloneSettingsSheetView::defaultReleaseRecords()
{
    static const QList<VantoReleaseLogRecord> records = [] {
        VantoReleaseLogRecord release;
        release.timestamp = u"2026-12-13T18:49:27Z"_s;
        release.app = u"Parvel"_s;
        release.fromVersion = u"1.0.4"_s;
        release.toVersion = u"1.0.5"_s;
        release.fromBuild = 104;
        release.toBuild = 105;
        release.bumpKind = u"patch"_s;
        release.section = u"Changed"_s;
        release.summary = u"First Linux build of Parvel."_s;
        release.details = {u"Built with C++20 and Qt 6 for Linux."_s,
                         u"The command-line tool parvel-cli reports this version with --version."_s};
        // Keyed by language code, as the log's "summary_i18n" and "details_i18n" are.
        const QString turkish = VantoLanguage(VantoLanguage::tr).rawValue();
        release.summaryI18n.insert(turkish, u"Parvel'in Linux için ilk derlemesi."_s);
        release.detailsI18n.insert(turkish, QStringList{u"C++20 ve Qt 6 ile Linux için derlendi."_s,
                                                      u"Komut satırı aracı parvel-cli bu sürümü --version ile gösterir."_s});
        return QList<VantoReleaseLogRecord>{release};
    }();
    return records;
}
