#pragma once

#include "VantoKit/Foundation/Localization/CompiledTemplate.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The merged translations of one language, built once and never changed afterwards.
// Templates are indexed by the first (else the last) 2-3 characters of their literal
// text, so a lookup only tries the few that can fit.
class LoadedLanguageCatalog {
public:
    // The empty catalog.
    LoadedLanguageCatalog() = default;
    // `templates` maps English source templates to translated targets.
    LoadedLanguageCatalog(QHash<QString, QString> strings, const QMap<QString, QString> &templates);

    bool isEmpty() const { return m_strings.isEmpty() && m_byPrefix.isEmpty() && m_bySuffix.isEmpty(); }
    const QHash<QString, QString> &strings() const { return m_strings; }
    const QHash<QString, QList<CompiledTemplate>> &byPrefix() const { return m_byPrefix; }
    const QHash<QString, QList<CompiledTemplate>> &bySuffix() const { return m_bySuffix; }

    // By key, then by the English text, then through the templates; an empty key is no key.
    std::optional<QString> lookup(const QString &key, const QString &en) const;

private:
    QHash<QString, QString> m_strings;
    QHash<QString, QList<CompiledTemplate>> m_byPrefix;
    QHash<QString, QList<CompiledTemplate>> m_bySuffix;
};
