#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

// The text to show for one user-visible string, written in English and Turkish at the
// call site; other languages come from language packs, falling back to English.
QString vantoText(const QString &en, const QString &tr, const QString &key, VantoLanguage language);
QString vantoText(const QString &en, const QString &tr, VantoLanguage language = VantoLanguage::current());
