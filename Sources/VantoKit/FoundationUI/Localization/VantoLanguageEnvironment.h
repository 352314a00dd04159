#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

class QWidget;

// A host applies both at the root of a window with its interface language; children inherit.
// The language's locale (number and date formats of the views).
void vantoLocaleEnvironment(QWidget *root, VantoLanguage language);
// Right to left for Arabic, Persian and Hebrew, left to right otherwise. Labels and text
// fields of the whole application then align their text by the layout direction, not by the
// direction of the text they happen to show.
void vantoContentLayoutDirection(QWidget *root, VantoLanguage language);
