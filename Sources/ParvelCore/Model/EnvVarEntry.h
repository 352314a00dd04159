#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// One key/value row: an environment variable or an Info.plist override.
struct EnvVarEntry {
    QUuid id = QUuid::createUuid();
    QString key;
    QString value;

    static EnvVarEntry fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const EnvVarEntry &) const = default;
};

// Whether `name` may be set as a variable: [A-Za-z_][A-Za-z0-9_]*, nothing around it. Any other
// name (one with "=", a line break, a space, a control or non-ASCII character) could set
// another variable or hide one; it is never written as NAME=value.
bool isVariableName(const QString &name);
// The distinct keys of the entries (trimmed; blank ones aside) that are no variable name, in order.
QStringList invalidVariableNames(const QList<EnvVarEntry> &entries);

// "Left out, not a variable name: " and the names, with their control and bidirectional
// characters as visible escapes: what a launch, an import and the doctor say of them.
QString refusedVariablesText(const QStringList &names, VantoLanguage language);
// "Replaced by the clone's own session bus: " and the names: the clone's own variables that
// its bus sets instead.
QString replacedVariablesText(const QStringList &names, VantoLanguage language);

// "Not a variable name: " and the names, visibly escaped, and what a name is: why an editor,
// the store or a command refuses them.
QString invalidVariableNamesText(const QStringList &names, VantoLanguage language);

// What an editor says of the variables typed into it: the names that are no variable name,
// which it refuses to save; else the loader variables (isLoaderVariable), of which it only warns.
// Empty when there is neither.
struct VariablesNotice {
    QString text;
    bool refuses = false;
};
// With `ownSessionBus` (the clone runs on a bus of its own), a bus address among them is said
// to be replaced.
VariablesNotice variablesNotice(const QList<EnvVarEntry> &entries, VantoLanguage language, bool ownSessionBus = false);

// Whether the variable makes a program load code or configuration from a path of its choosing:
// the program search path (PATH), the dynamic loader's (LD_*), shell start files (BASH_ENV, ENV,
// exported functions), interpreter start hooks and search paths (PYTHON*, PERL5*, RUBY*,
// NODE_OPTIONS …), plugin, module and driver paths (GIO_*, GTK_*MODULE*, QT_PLUGIN_PATH,
// QT_QPA_*, VK_*, __EGL_*, LIBGL_*), OPENSSL_* and trust stores. An archive from elsewhere may not
// set them.
bool isLoaderVariable(const QString &name);
// The distinct names of the entries that are loader variables, in order.
QStringList loaderVariableNames(const QList<EnvVarEntry> &entries);
