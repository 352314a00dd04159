#pragma once

#include "Platform/Formats/Json.h"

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

// Whether the variable makes a program load code or configuration from a path of its choosing:
// the program search path (PATH), the dynamic loader's (LD_*), shell start files (BASH_ENV, ENV,
// exported functions), interpreter start hooks and search paths (PYTHON*, PERL5*, RUBY*,
// NODE_OPTIONS …), plugin, module and driver paths (GIO_*, GTK_*MODULE*, QT_PLUGIN_PATH,
// QT_QPA_*, VK_*, __EGL_*, LIBGL_*), OPENSSL_* and trust stores. An archive from elsewhere may not
// set them.
bool isLoaderVariable(const QString &name);
// The distinct names of the entries that are loader variables, in order.
QStringList loaderVariableNames(const QList<EnvVarEntry> &entries);
