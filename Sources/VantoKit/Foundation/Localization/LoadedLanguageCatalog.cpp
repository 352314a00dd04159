/*
 * Finds the translation of a text, first in a table of fixed strings and then by matching
 * templates with variable parts. The constructor compiles the templates and sorts them into
 * buckets by the opening or closing characters of their literal text. lookup() computes the same
 * kind of keys from the English text and takes the first template that applies, so the order
 * inside a bucket decides between several that fit.
 */
#include "VantoKit/Foundation/Localization/LoadedLanguageCatalog.h"

#include <algorithm>

namespace {

std::optional<QString> firstFit(const QHash<QString, QList<CompiledTemplate>> &buckets,
                                const QStringList &bucketKeys, const VantoGraphemeString &text)
{
    for (const QString &bucketKey : bucketKeys) {
        const auto bucket = buckets.constFind(bucketKey);
        if (bucket == buckets.constEnd())
            continue;
        for (const CompiledTemplate &compiled : *bucket)
            if (auto translated = compiled.apply(text))
                return translated;
    }
    return std::nullopt;
}

} // namespace

LoadedLanguageCatalog::LoadedLanguageCatalog(QHash<QString, QString> strings, const QMap<QString, QString> &templates)
    : m_strings(std::move(strings))
{
    // QMap iterates by source text, which keeps the order among equal weights fixed.
    qsizetype kept = 0;
    // Entries that are skipped or do not compile leave the limit untouched, since only kept ones
    // are counted.
    for (auto it = templates.begin(); it != templates.end() && kept < CompiledTemplate::maximumTemplateCount; ++it) {
        if (it.value().isEmpty() || it.key().size() > CompiledTemplate::maximumTemplateLength ||
            it.value().size() > CompiledTemplate::maximumTemplateLength)
            continue;
        std::optional<CompiledTemplate> compiled = CompiledTemplate::compile(it.key(), it.value());
        if (!compiled)
            continue;
        const VantoGraphemeString &first = compiled->firstLiteral(), &last = compiled->lastLiteral();
        // "Delete {0} clones?" is filed under "Del". The closing literal serves only when the
        // opening one is too short to narrow the search.
        if (first.count() >= 2)
            m_byPrefix[first.prefixKey(3)].append(*compiled);
        else if (last.count() >= 2)
            m_bySuffix[last.suffixKey(3)].append(*compiled);
        ++kept;
    }
    const auto heavierFirst = [](const CompiledTemplate &a, const CompiledTemplate &b) {
        return a.literalWeight() > b.literalWeight();
    };
    // More literal text means a closer match: "Delete {0} clones?" weighs 15 and is tried before
    // "Delete {0}?" with 8. The stable sort keeps equal weights in source order.
    for (auto *index : {&m_byPrefix, &m_bySuffix})
        for (QList<CompiledTemplate> &bucket : *index)
            std::stable_sort(bucket.begin(), bucket.end(), heavierFirst);
}

std::optional<QString> LoadedLanguageCatalog::lookup(const QString &key, const QString &en) const
{
    // A translation with a "{n}" marker its English text lacks would show the marker raw.
    const QList<int> markers = CompiledTemplate::placeholdersIn(en);
    // The markers are compared as a sorted set, so a translation may reorder or repeat them.
    const auto fits = [&markers](const QString &value) {
        return !value.isEmpty() && (!value.contains(u'{') || CompiledTemplate::placeholdersIn(value) == markers);
    };
    if (!key.isEmpty())
        if (const QString value = m_strings.value(key); fits(value))
            return value;
    if (const QString value = m_strings.value(en); fits(value))
        return value;
    if (m_byPrefix.isEmpty() && m_bySuffix.isEmpty())
        return std::nullopt;

    const VantoGraphemeString text(en);
    // A template has at least 2 literal characters and its captures are never empty, so nothing
    // shorter than 3 can fit.
    if (text.count() < 3)
        return std::nullopt;
    // The two-character key finds templates whose literal is only that long. Opening matches win
    // over closing ones, whatever their weight.
    if (!m_byPrefix.isEmpty())
        if (auto translated = firstFit(m_byPrefix, {text.prefixKey(3), text.prefixKey(2)}, text))
            return translated;
    if (!m_bySuffix.isEmpty())
        if (auto translated = firstFit(m_bySuffix, {text.suffixKey(3), text.suffixKey(2)}, text))
            return translated;
    return std::nullopt;
}
