#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A text seen as user-perceived characters (extended grapheme clusters). Characters compare
// by canonical equivalence, so "é" written precomposed or as e + combining accent is one
// and the same character.
class VantoGraphemeString {
public:
    VantoGraphemeString() = default;
    explicit VantoGraphemeString(const QString &text);

    // The first `limit` characters of `text` (all of it when it has no more); reads no further.
    static QString firstCharacters(const QString &text, qsizetype limit);

    const QString &text() const { return m_text; }
    qsizetype count() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }

    // The original text of the characters [from, to).
    QString slice(qsizetype from, qsizetype to) const;
    // The first / last n characters, canonically composed: a key for lookup tables.
    QString prefixKey(qsizetype n) const;
    QString suffixKey(qsizetype n) const;

    bool hasPrefix(const VantoGraphemeString &other) const;
    bool hasSuffix(const VantoGraphemeString &other) const;
    // The first position at or after `from` where `other` lies wholly before `end`, or -1.
    qsizetype indexOf(const VantoGraphemeString &other, qsizetype from, qsizetype end) const;

private:
    bool matchesAt(const VantoGraphemeString &other, qsizetype position) const;

    QString m_text;
    QList<qsizetype> m_starts; // start of each character in m_text, then m_text.size()
    QStringList m_keys;        // each character canonically composed
};
