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
    // A translated text longer than this (or than four times the English text, when that is
    // more) is no translation: the English text is shown instead.
    static constexpr qsizetype maximumResultLength = 4096;
    // Longer sources or targets, and templates beyond this number in one catalog, are passed
    // over: a pack cannot make the start of the program slow.
    static constexpr qsizetype maximumTemplateLength = 1024;
    static constexpr qsizetype maximumTemplateCount = 4096;

    // Nothing when the source has no {0}, or fewer than 2 literal characters, or the target
    // does not use each of the source's placeholders and no other. Placeholders count from {0}
    // upwards in the source; one out of order stays literal text.
    static std::optional<CompiledTemplate> compile(const QString &source, const QString &target);

    // The translated text, or nothing when `text` does not fit the source. Placeholders of the
    // target are filled in one pass; nothing past maximumResultLength is made.
    std::optional<QString> apply(const QString &text) const;
    std::optional<QString> apply(const VantoGraphemeString &text) const;

    // The distinct numbers of the "{n}" markers in the text, in ascending order.
    static QList<int> placeholdersIn(const QString &text);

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
