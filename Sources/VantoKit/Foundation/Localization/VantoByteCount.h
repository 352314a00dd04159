#pragma once

#include "Platform/Text/ByteCountFormatter.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

// A byte count as the language writes it: its unit words and its decimal separator
// ("1,5 MB" in German, "1,5 Mo" in French), with the digits 0–9 the packs write.
QString vantoByteCount(qint64 bytes, Platform::ByteCountStyle style, VantoLanguage language = VantoLanguage::current());
