#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>
#include <QStringList>

// The names the icon label's font picker offers and the one it shows for a stored style.
namespace LabelFontChoices {

// The system choices, then the common desktop families installed here, then the family drawn
// for a stored macOS name when neither holds it. Other unknown names are not offered.
QStringList choices(const QString &stored);
// A stored macOS family name shows as the family actually drawn in its place; any other name
// as itself. The stored value is not rewritten.
QString shownName(const QString &stored);
// What the picker reads for a choice: the system choices in the language, a family as itself.
// The stored value stays the English name.
QString displayName(const QString &choice, VantoLanguage language);

} // namespace LabelFontChoices
