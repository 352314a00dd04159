/*
 * Has the probe print its main menu as text and compares the lines with the expected titles,
 * shortcuts and disabled marks. The options passed to menuDump choose the language and the
 * optional parts, and linesOf then picks out one menu. The first line of a dump lists the menus in
 * their order; the entries follow, each after its menu's name.
 */
#include "../KitProbe.h"
#include "Support/Programs.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList menuDump(const QStringList &options)
{
    return KitProbe::run(TestPrograms::path(u"kit-probe"_s), QStringList{u"menu-dump"_s} + options).split(u'\n');
}

// The pattern is tied to the start of the line and to the colon, so "Klonlar" does not pick up the
// lines of "Klonlar/Dil". Escaping keeps special characters in a title literal.
QStringList linesOf(const QStringList &dump, const QString &menu)
{
    return dump.filter(QRegularExpression(u"^"_s + QRegularExpression::escape(menu) + u": "_s));
}

} // namespace

TEST(KitMainMenu, TheStudiosShape)
{
    TempHome home;
    const QStringList dump = menuDump({u"--app"_s, u"Parvel"_s, u"--lang"_s, u"en"_s, u"--settings"_s, u"--file-items"_s, u"2"_s,
                                       u"--custom"_s, u"Clones"_s});
    EXPECT_EQ(dump.first(), u"menus: Parvel, File, Edit, Clones, Window"_s);
    EXPECT_EQ(linesOf(dump, u"Parvel"_s),
              (QStringList{u"Parvel: Settings… [Ctrl+,]"_s, u"Parvel: —"_s, u"Parvel: Send Feedback & Ideas…"_s, u"Parvel: —"_s,
                           u"Parvel: Hide Parvel [Ctrl+H]"_s, u"Parvel: Hide Others [Ctrl+Alt+H] (disabled)"_s,
                           u"Parvel: Show All"_s, u"Parvel: —"_s, u"Parvel: Quit Parvel [Ctrl+Q]"_s}));
    EXPECT_EQ(linesOf(dump, u"File"_s), (QStringList{u"File: Item 1"_s, u"File: Item 2"_s}));
    // No overrides: seven entries, no Duplicate; nothing to edit without a focused text field.
    EXPECT_EQ(linesOf(dump, u"Edit"_s),
              (QStringList{u"Edit: Undo [Ctrl+Z] (disabled)"_s, u"Edit: Redo [Ctrl+Shift+Z] (disabled)"_s, u"Edit: —"_s,
                           u"Edit: Cut [Ctrl+X] (disabled)"_s, u"Edit: Copy [Ctrl+C] (disabled)"_s,
                           u"Edit: Paste [Ctrl+V] (disabled)"_s, u"Edit: Select All [Ctrl+A] (disabled)"_s}));
    EXPECT_EQ(linesOf(dump, u"Window"_s),
              (QStringList{u"Window: Minimize [Ctrl+M] (disabled)"_s, u"Window: Close Window [Ctrl+W] (disabled)"_s,
                           u"Window: —"_s, u"Window: Bring All to Front (disabled)"_s}));
}

TEST(KitMainMenu, OptionalMenusAndTurkishTitles)
{
    TempHome home;
    // With no options beyond name and language, the File menu and the settings entry are absent,
    // and so is the divider that would follow the settings: feedback comes first.
    const QStringList plain = menuDump({u"--app"_s, u"Parvel"_s, u"--lang"_s, u"en"_s});
    EXPECT_EQ(plain.first(), u"menus: Parvel, Edit, Window"_s);
    EXPECT_EQ(plain.at(1), u"Parvel: Send Feedback & Ideas…"_s);

    const QStringList turkish = menuDump({u"--app"_s, u"Parvel"_s, u"--lang"_s, u"tr"_s, u"--settings"_s, u"--custom"_s,
                                          u"Klonlar"_s, u"--language-submenu"_s});
    EXPECT_EQ(turkish.first(), u"menus: Parvel, Düzen, Klonlar, Pencere"_s);
    // Only the first three entries are compared, which covers the settings, the divider and the
    // feedback title.
    EXPECT_EQ(linesOf(turkish, u"Parvel"_s).mid(0, 3),
              (QStringList{u"Parvel: Ayarlar… [Ctrl+,]"_s, u"Parvel: —"_s, u"Parvel: Geri Bildirim & Fikir Gönder…"_s}));
    EXPECT_TRUE(turkish.contains(u"Parvel: Parvel Uygulamasından Çık [Ctrl+Q]"_s));
    EXPECT_TRUE(turkish.contains(u"Pencere: Pencereyi Kapat [Ctrl+W] (disabled)"_s));
    // The Language submenu ends the last custom menu: a system entry, a divider, 37 languages.
    EXPECT_EQ(linesOf(turkish, u"Klonlar"_s), QStringList{u"Klonlar: Dil"_s});
    // The submenu's entries carry the path of both titles, so they are fetched apart from the
    // single line of their parent.
    const QStringList languages = linesOf(turkish, u"Klonlar/Dil"_s);
    ASSERT_EQ(languages.size(), 39);
    // The system entry is ticked and names English although the titles are Turkish: `--lang` sets
    // the language of the titles without becoming the choice shown here.
    EXPECT_EQ(languages.at(0), u"Klonlar/Dil: ✓ Sistem Dili (English)"_s);
    EXPECT_EQ(languages.at(1), u"Klonlar/Dil: —"_s);
    // With the tick found on the first entry above, one tick in all means that no single language
    // is marked as well.
    EXPECT_EQ(languages.filter(u"✓"_s).size(), 1);
}
