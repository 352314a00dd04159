#pragma once

#include "ParvelCore/Model/EnvVarEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Turns the one-line text fields of arguments, environment variables and Info.plist
// overrides into lists and back. Formatting quotes (and escapes inside the quotes) whatever
// the parser would otherwise split or strip, so a formatted list parses back to itself;
// the two things a line cannot hold are an empty argument and an entry with an empty key.
namespace CloneOptionParser {

// Entries separated by ";" or line breaks outside quotes; each "KEY=VALUE" gets a new id.
QList<EnvVarEntry> parseKeyValuePairs(const QString &text);
QString formatKeyValuePairs(const QList<EnvVarEntry> &entries);

// Shell-like splitting: white space separates, quotes group, a backslash escapes.
QStringList parseCLIArguments(const QString &text);
QString formatCLIArguments(const QStringList &arguments);

// A typed property-list value: bool, qint64, double or the trimmed QString.
QVariant coercePlistValue(const QString &text);

} // namespace CloneOptionParser
