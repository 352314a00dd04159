/*
 * Reads one language's JSON pack and sorts its lines into three forms: exact texts, compiled
 * templates and patterns for texts with placeholders. A line belongs to the pack if one form
 * matches.
 */
#include "Support/ShippedPackLines.h"

#include "Support/TextCatalogue.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

ShippedPackLines::ShippedPackLines(VantoLanguage language)
{
    QFile file(TextCatalogue::shippedPacksFolder() + u'/' + language.rawValue() + QStringLiteral(".json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QJsonObject pack = QJsonDocument::fromJson(file.readAll()).object();
    // Matches an escaped placeholder, backslash included, because escape() has already turned "%1"
    // into "\%1".
    static const QRegularExpression placeholder(QStringLiteral("\\\\%\\d"));
    for (const QJsonValue value : pack.value(QStringLiteral("strings")).toObject())
        for (const QString &line : value.toString().split(u'\n')) {
            m_lines.insert(line.trimmed());
            // "%1 files" becomes a pattern that accepts "3 files" but not " files", as each
            // placeholder needs at least one character.
            if (line.contains(u'%'))
                m_filledAfter.append(QRegularExpression(
                    u'^' + QRegularExpression::escape(line.trimmed()).replace(placeholder, QStringLiteral("(.+)")) + u'$'));
        }
    for (const QJsonValue value : pack.value(QStringLiteral("templates")).toObject())
        for (const QString &line : value.toString().split(u'\n'))
            if (auto one = CompiledTemplate::compile(line.trimmed(), line.trimmed()))
                m_templates.append(*one);
}

bool ShippedPackLines::contains(const QString &line) const
{
    // The set lookup comes first, so patterns are tried only for lines not found as written.
    return m_lines.contains(line) ||
           std::any_of(m_templates.cbegin(), m_templates.cend(), [&](const CompiledTemplate &t) { return t.apply(line).has_value(); }) ||
           std::any_of(m_filledAfter.cbegin(), m_filledAfter.cend(), [&](const QRegularExpression &t) { return t.match(line).hasMatch(); });
}
