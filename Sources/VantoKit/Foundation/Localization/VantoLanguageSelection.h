#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <optional>

// Follow the system's preferred languages, or one explicit language.
class VantoLanguageSelection {
public:
    static VantoLanguageSelection system() { return VantoLanguageSelection(std::nullopt); }
    static VantoLanguageSelection explicitLanguage(VantoLanguage language) { return VantoLanguageSelection(language); }
    // `system` while the stored preference is "system", else the current language.
    static VantoLanguageSelection current();

    bool isSystem() const { return !m_language; }
    // The explicit language, or the resolved system language.
    VantoLanguage resolvedLanguage() const;
    friend bool operator==(const VantoLanguageSelection &, const VantoLanguageSelection &) = default;

private:
    explicit VantoLanguageSelection(std::optional<VantoLanguage> language) : m_language(language) {}
    std::optional<VantoLanguage> m_language;
};
