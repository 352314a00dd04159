#pragma once

#include "VantoKit/Foundation/Localization/VantoGraphemeString.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A translation of an English text with variable parts: the source "Delete {0} clones?"
// with the target "{0} Klone löschen?" turns the English "Delete 3 clones?" into
// "3 Klone löschen?". Lengths count user-perceived characters. In a right-to-left target each
// variable part is set between first-strong isolates (U+2068 … U+2069).
class CompiledTemplate {
public:
    // Nothing when the source has no {0}, or fewer than 2 literal characters. Placeholders
    // count from {0} upwards in the source; one out of order stays literal text.
    static std::optional<CompiledTemplate> compile(const QString &source, const QString &target);

    // The translated text, or nothing when `text` does not fit the source.
    std::optional<QString> apply(const QString &text) const;
    std::optional<QString> apply(const VantoGraphemeString &text) const;

    QStringList sourceLiterals() const;
    qsizetype placeholderCount() const { return m_literals.size() - 1; }
    const QString &targetTemplate() const { return m_targetTemplate; }
    qsizetype literalWeight() const { return m_literalWeight; }
    const VantoGraphemeString &firstLiteral() const { return m_literals.first(); }
    const VantoGraphemeString &lastLiteral() const { return m_literals.last(); }

private:
    CompiledTemplate() = default;

    QList<VantoGraphemeString> m_literals; // placeholderCount + 1 pieces; first and last may be empty
    QString m_targetTemplate;
    qsizetype m_literalWeight = 0;
};
