/*
 * Wraps the parts of a menu entry into one value and composes the language submenu from such
 * values. The factories move their closures into one alternative of the variant and call none of
 * them; titles, conditions and contents are worked out when whoever reads the entry calls them.
 * The language submenu uses the same factories, and its contents closure makes a new list on each
 * call.
 */
#include "VantoKit/Chrome/VantoMenuElement.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguagePickerState.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCheckPrefix = u"✓ "_s;

} // namespace

VantoMenuElement VantoMenuElement::item(Title title, const QString &keyEquivalent, quint64 modifiers, Condition isEnabled,
                                        Condition isHidden, bool skipWhenEditingText, Action action)
{
    return Item{std::move(title), keyEquivalent, modifiers, std::move(isEnabled), std::move(isHidden), skipWhenEditingText,
                std::move(action)};
}

VantoMenuElement VantoMenuElement::divider(Condition isHidden) { return Divider{std::move(isHidden)}; }

VantoMenuElement VantoMenuElement::submenu(Title title, Elements items) { return Submenu{std::move(title), std::move(items)}; }

VantoMenuElement VantoMenuElement::languageSubmenu(std::function<VantoLanguage()> current,
                                                   std::function<void(VantoLanguage)> onSelect)
{
    Title title = [current] { return vantoText(u"Language"_s, u"Dil"_s, current()); };
    // `current` and `onSelect` are captured by value, because the closure outlives this call.
    // Rebuilding the list at each call is what moves the check mark after a choice.
    Elements entries = [current, onSelect] {
        // One reading for the whole list: it shows the state of the moment it was built.
        const VantoLanguage language = current();
        const bool followsSystem = VantoLanguage::isFollowingSystem();
        QList<VantoMenuElement> list;
        const QString systemTitle = (followsSystem ? kCheckPrefix : QString()) + VantoLanguagePickerState::systemEntryText(language);
        list.append(item([systemTitle] { return systemTitle; }, {}, VantoModifier::command, {}, {}, false, [onSelect] {
            VantoLanguagePickerState().chooseSystem(onSelect);
        }));
        list.append(divider());
        for (VantoLanguage entry : VantoLanguage::sortedCases()) {
            // Excluding the followed system keeps the mark on one entry: when the system is
            // followed and `language` is English, the system entry is marked and English is not.
            const QString entryTitle = (!followsSystem && entry == language ? kCheckPrefix : QString()) + entry.displayName();
            list.append(item([entryTitle] { return entryTitle; }, {}, VantoModifier::command, {}, {}, false,
                             [entry, onSelect] { VantoLanguagePickerState().chooseLanguage(entry, onSelect); }));
        }
        return list;
    };
    return Submenu{std::move(title), std::move(entries)};
}
