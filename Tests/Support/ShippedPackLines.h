#pragma once

#include "VantoKit/Foundation/Localization/CompiledTemplate.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

// The lines a shipped pack can put on screen: its texts line by line, its templates filled in
// with anything, and its texts filled after the lookup (%1, %2 …) likewise. A walk over a
// window asks of each line it reads whether the pack wrote it.
class ShippedPackLines {
public:
    explicit ShippedPackLines(VantoLanguage language);

    bool contains(const QString &line) const;
    // The pack's texts, line by line, as written.
    const QSet<QString> &lines() const { return m_lines; }

private:
    QSet<QString> m_lines;
    QList<CompiledTemplate> m_templates;
    QList<QRegularExpression> m_filledAfter;
};
