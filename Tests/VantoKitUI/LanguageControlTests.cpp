/*
 * Checks the two controls for choosing a language, a combo box and a menu button, and the helpers
 * that give a widget tree its locale and direction. Both controls save the choice under one key in
 * the shared user defaults, which the tests read and write directly to play the part of other
 * code. No real popups are opened: the tests emit the combo box's activated signal or the menu's
 * aboutToShow, and trigger actions themselves. Tests that store a choice declare a
 * LanguageEnvironment first.
 */
#include "Platform/System/UserDefaults.h"
#include "Support/LanguageEnvironment.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageMenuButton.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguagePicker.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using L = VantoLanguage;

QVariant stored() { return Platform::UserDefaults::standard().value(L::defaultsKey()); }
// Writes the raw code past both controls, as a choice made elsewhere would. A control on screen is
// not told, so the test must show it again or call setLanguage afterwards.
void store(const QString &code) { Platform::UserDefaults::standard().setValue(L::defaultsKey(), code); }

// The separator counts as an item of the combo box too, so the languages begin at index 2.
QStringList entryTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Emitting aboutToShow brings the entries up to date as opening the menu would, without a popup on
// screen. Actions may be replaced by this, so fetch them again after a change instead of keeping
// old pointers.
QList<QAction *> menuEntries(VantoLanguageMenuButton &button)
{
    emit button.menu()->aboutToShow();
    return button.menu()->actions();
}

// Collects all checked entries, so comparing with a single text also proves that the previous
// check is gone.
QStringList checkedEntries(VantoLanguageMenuButton &button)
{
    QStringList checked;
    for (QAction *action : menuEntries(button))
        if (action->isChecked())
            checked.append(action->text());
    return checked;
}

// The text must match in full, including the English name in brackets. The result is null if
// nothing matches, and the callers use it unchecked.
QAction *entryNamed(VantoLanguageMenuButton &button, const QString &text)
{
    for (QAction *action : menuEntries(button))
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST(VantoLanguagePicker, ListsTheSystemEntryAndEveryLanguage)
{
    // Neither language in this list is what the picker settles on: the system entry below names
    // English.
    LanguageEnvironment environment("sr-RS:fil");
    // Without a title of its own the picker uses the word for "language" in the language it is
    // given, here "Dil".
    VantoLanguagePicker picker(std::nullopt, L::tr, true, {});
    picker.show();
    QComboBox *box = picker.comboBox();
    // One system entry, one separator and 37 languages.
    ASSERT_EQ(box->count(), 39);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Sistem Dili (English)"));
    QStringList expected;
    for (L language : L::sortedCases())
        expected.append(language.displayName());
    EXPECT_EQ(entryTexts(box).mid(2), expected);
    EXPECT_EQ(box->itemText(2), QStringLiteral("العربية (Arabic)"));
    // With no stored preference the system entry is the chosen one.
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(picker.title(), QStringLiteral("Dil"));
    EXPECT_EQ(picker.findChild<QLabel *>()->text(), QStringLiteral("Dil"));

    // Only the wording turns English. The name in brackets is that of the system language, which
    // has not changed.
    picker.setLanguage(L::en);
    EXPECT_EQ(box->itemText(0), QStringLiteral("System Language (English)"));
    EXPECT_EQ(picker.title(), QStringLiteral("Language"));

    // The system language is worked out afresh on setLanguage rather than remembered from
    // construction; the region in fr_CA does not keep it from being recognised as French.
    environment.set("LANGUAGE", "fr_CA");
    picker.setLanguage(L::de);
    // German words from its pack, the system language named in its own.
    EXPECT_TRUE(box->itemText(0).endsWith(QStringLiteral(" (Français)"))) << box->itemText(0).toStdString();
    EXPECT_NE(box->itemText(0), QStringLiteral("System Language (Français)"));
    // A title passed by the caller is used as it is.
    EXPECT_EQ(VantoLanguagePicker(QStringLiteral("Sprache"), L::de, true, {}).title(), QStringLiteral("Sprache"));
}

TEST(VantoLanguagePicker, ShowsTheStoredChoice)
{
    LanguageEnvironment environment;
    // Upper case on purpose: the stored word must be recognised whatever its case.
    store(QStringLiteral("SYSTEM"));
    VantoLanguagePicker picker(std::nullopt, L::de, true, {});
    picker.show();
    EXPECT_TRUE(picker.uiState().isFollowingSystem());
    EXPECT_EQ(picker.comboBox()->currentIndex(), 0);

    // A choice made elsewhere shows the next time the picker comes on screen.
    picker.hide();
    store(QStringLiteral("de"));
    picker.show();
    EXPECT_FALSE(picker.uiState().isFollowingSystem());
    EXPECT_EQ(picker.comboBox()->currentText(), QStringLiteral("Deutsch (German)"));

    // And at once, while it is on screen, when the host passes the language it now shows.
    store(QStringLiteral("system"));
    // The stored preference decides the selection, not the language passed in: the host passes
    // English, yet the system entry is chosen and not the one for English.
    picker.setLanguage(L::en);
    EXPECT_TRUE(picker.uiState().isFollowingSystem());
    EXPECT_EQ(picker.comboBox()->currentIndex(), 0);
}

// The host changes the current language from within the picker's own callback. Even so, the stored
// value must end up as "system" and not as the "en" it stood for at that moment.
TEST(VantoLanguagePicker, ChoosingTheSystemEntryKeepsSystemStoredWhateverTheHostDoes)
{
    LanguageEnvironment environment("sr-RS:fil");
    store(QStringLiteral("de"));
    QList<L> received;
    // The callback needs the picker that is still being constructed, so it goes through this
    // pointer. It is set right after construction and before the first choice; a callback any
    // earlier would dereference null.
    VantoLanguagePicker *picker = nullptr;
    VantoLanguagePicker host(std::nullopt, L::de, false, [&](L language) {
        received.append(language);
        L::setCurrent(language); // a host that switches its language at once
        picker->setLanguage(language);
    });
    picker = &host;
    host.show();
    EXPECT_EQ(host.comboBox()->currentText(), QStringLiteral("Deutsch (German)"));

    // QComboBox emits activated only for a user's choice, so the test sends it by hand. Entry 0 is
    // the system entry, which resolves to English here.
    emit host.comboBox()->activated(0);
    EXPECT_EQ(received, QList<L>{L::en});
    EXPECT_EQ(stored().toString(), QStringLiteral("system"));
    EXPECT_TRUE(host.uiState().isFollowingSystem());
    EXPECT_EQ(host.comboBox()->currentIndex(), 0);

    // Choosing a language while following the system stores it and moves the selection.
    const int german = host.comboBox()->findText(QStringLiteral("Deutsch (German)"));
    // When a user chooses, the index moves before activated is sent; both steps are repeated here
    // in that order.
    host.comboBox()->setCurrentIndex(german);
    emit host.comboBox()->activated(german);
    EXPECT_EQ(received, (QList<L>{L::en, L::de}));
    EXPECT_EQ(stored().toString(), QStringLiteral("de"));
    EXPECT_FALSE(host.uiState().isFollowingSystem());
    EXPECT_EQ(host.comboBox()->currentIndex(), german);
}

TEST(VantoLanguagePicker, TwoWayFormAndWidthWithoutTitle)
{
    LanguageEnvironment environment;
    // The picker writes through this pointer, so selection is declared before the window that owns
    // the picker and outlives both.
    L selection = L::en;
    QWidget window;
    auto *picker = new VantoLanguagePicker(std::nullopt, &selection, false, &window);
    window.resize(800, 100);
    window.show();
    // Asks for far too much and later for far too little; the width has to stay between 190 and
    // 260 in the first case and not drop below 190 in the second.
    picker->resize(1000, 30);
    EXPECT_FALSE(picker->findChild<QLabel *>()->isVisible());
    EXPECT_GE(picker->width(), 190);
    EXPECT_LE(picker->width(), 260);
    picker->resize(10, 30);
    EXPECT_GE(picker->width(), 190);

    const int polish = picker->comboBox()->findText(QStringLiteral("Polski (Polish)"));
    // The index is not moved by the test this time, so the picker itself must select the Polish
    // entry.
    emit picker->comboBox()->activated(polish);
    EXPECT_EQ(selection, L(L::pl));
    EXPECT_EQ(picker->language(), L(L::pl));
    EXPECT_EQ(picker->comboBox()->currentIndex(), polish);
    EXPECT_EQ(stored().toString(), QStringLiteral("pl"));
}

TEST(VantoLanguageMenuButton, ShortCodesAndTooltip)
{
    LanguageEnvironment environment;
    const struct {
        L language;
        const char *code;
    } cases[] = {{L::ptBR, "PT"}, {L::ptPT, "PT-PT"}, {L::zhHans, "ZH"}, {L::zhHant, "ZH-TW"}, {L::tr, "TR"}};
    // The Brazilian and simplified variants get the bare code, while the Portuguese and
    // traditional ones carry a region to stay distinct.
    for (const auto &c : cases) {
        VantoLanguageMenuButton button(c.language, {});
        EXPECT_EQ(button.text(), QLatin1String(c.code));
    }
    VantoLanguageMenuButton button(L::tr, {});
    EXPECT_EQ(button.toolTip(), QStringLiteral("Dil"));
    button.setLanguage(L::en);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Language"));
    // A fixed policy holds the button to its sizeHint in a layout, and that hint grows with the
    // code.
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // A longer code makes a wider capsule.
    EXPECT_GT(VantoLanguageMenuButton(L::ptPT, {}).sizeHint().width(), VantoLanguageMenuButton(L::ptBR, {}).sizeHint().width());
}

TEST(VantoLanguageMenuButton, TheCheckFollowsTheChoice)
{
    LanguageEnvironment environment("sr-RS:fil");
    QList<L> received;
    L selection = L::de;
    VantoLanguageMenuButton button(&selection);
    button.show();

    // The system entry first, in the words of the chosen language (German from its pack).
    const auto systemEntry = [&] { return menuEntries(button).first(); };
    QList<QAction *> entries = menuEntries(button);
    ASSERT_EQ(entries.size(), 39);
    EXPECT_TRUE(entries[0]->text().endsWith(QStringLiteral(" (English)"))) << entries[0]->text().toStdString();
    EXPECT_TRUE(entries[1]->isSeparator());
    // Nothing has been stored yet, so the system entry is checked even though selection says
    // German.
    EXPECT_EQ(checkedEntries(button), QStringList{entries[0]->text()});

    // German is already the selection, but choosing it still counts: it is stored, and the check
    // leaves the system entry.
    entryNamed(button, QStringLiteral("Deutsch (German)"))->trigger();
    EXPECT_EQ(selection, L(L::de));
    EXPECT_EQ(stored().toString(), QStringLiteral("de"));
    EXPECT_EQ(checkedEntries(button), QStringList{QStringLiteral("Deutsch (German)")});
    EXPECT_EQ(button.text(), QStringLiteral("DE"));

    entryNamed(button, QStringLiteral("Português (Portugal) (Portuguese (Portugal))"))->trigger();
    EXPECT_EQ(button.text(), QStringLiteral("PT-PT"));
    EXPECT_EQ(stored().toString(), QStringLiteral("pt-PT"));

    // The host receives the language that the system entry resolves to, English, while the
    // defaults keep the word "system".
    systemEntry()->trigger();
    EXPECT_EQ(selection, L(L::en));
    EXPECT_EQ(stored().toString(), QStringLiteral("system"));
    EXPECT_EQ(checkedEntries(button), QStringList{QStringLiteral("System Language (English)")});
    EXPECT_EQ(systemEntry()->text(), QStringLiteral("System Language (English)"));

    // A language chosen elsewhere, passed by the host: the check moves from the system entry.
    store(QStringLiteral("tr"));
    button.setLanguage(L::tr);
    EXPECT_EQ(checkedEntries(button), QStringList{QStringLiteral("Türkçe (Turkish)")});
    QApplication::processEvents(); // the replaced actions go
}

TEST(VantoLanguageMenuButton, DrawsTheCapsule)
{
    LanguageEnvironment environment;
    VantoLanguageMenuButton button(L::de, {});
    // The button is never shown or laid out, so it needs its size set before the image is made to
    // match.
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(QColor(0x16, 0x33, 0x5E));
    button.render(&image);
    // The corner stays background; the middle holds the bright label.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x16, 0x33, 0x5E));
    // Each comparison adds 0 or 1. The background cannot count: its lightness is (94 + 22) / 2 =
    // 58, far below 180.
    int bright = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            bright += image.pixelColor(x, y).lightness() > 180;
    EXPECT_GT(bright, 10);
}

// Both helpers are applied to the root and read from the child, so this relies on Qt passing
// locale and direction down to children that set none themselves.
TEST(VantoLanguageEnvironment, AppliesLocaleAndDirection)
{
    QWidget root;
    auto *child = new QPushButton(QStringLiteral("x"), &root);
    vantoContentLayoutDirection(&root, L::ar);
    vantoLocaleEnvironment(&root, L::ar);
    EXPECT_EQ(child->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(child->locale().language(), QLocale::Arabic);
    vantoContentLayoutDirection(&root, L::he);
    EXPECT_EQ(child->layoutDirection(), Qt::RightToLeft);
    // Going back to German shows that left-to-right is set again and the earlier direction does
    // not stick.
    vantoContentLayoutDirection(&root, L::de);
    vantoLocaleEnvironment(&root, L::de);
    EXPECT_EQ(child->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child->locale().language(), QLocale::German);
}
