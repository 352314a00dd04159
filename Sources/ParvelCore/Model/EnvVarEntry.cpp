#include "ParvelCore/Model/EnvVarEntry.h"

using namespace Qt::StringLiterals;

EnvVarEntry EnvVarEntry::fromJson(const Json::Reader &r)
{
    return {r.uuid(u"id", QUuid::createUuid()), r.string(u"key"), r.string(u"value")};
}

QJsonObject EnvVarEntry::toJson() const
{
    return Json::Writer().set(u"id"_s, id).set(u"key"_s, key).set(u"value"_s, value).object();
}

bool isLoaderVariable(const QString &name)
{
    const QString key = name.trimmed();
    static const QStringList prefixes{u"LD_"_s,     u"DYLD_"_s,   u"BASH_FUNC_"_s, u"PYTHON"_s,   u"PERL5"_s,
                                      u"RUBY"_s,    u"GIO_"_s,    u"GST_PLUGIN_"_s, u"QT_PLUGIN"_s, u"QT_QPA_PLATFORM_PLUGIN"_s,
                                      u"LUA_PATH"_s, u"LUA_CPATH"_s};
    static const QStringList names{u"BASH_ENV"_s,       u"ENV"_s,           u"PERLLIB"_s,       u"NODE_OPTIONS"_s,
                                   u"NODE_PATH"_s,      u"JAVA_TOOL_OPTIONS"_s, u"_JAVA_OPTIONS"_s, u"JDK_JAVA_OPTIONS"_s,
                                   u"GTK_PATH"_s,       u"GTK_MODULES"_s,   u"GTK3_MODULES"_s,  u"GDK_PIXBUF_MODULE_FILE"_s,
                                   u"GDK_PIXBUF_MODULEDIR"_s, u"GCONV_PATH"_s, u"QML_IMPORT_PATH"_s, u"QML2_IMPORT_PATH"_s,
                                   u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"ELECTRON_RUN_AS_NODE"_s};
    if (names.contains(key))
        return true;
    for (const QString &prefix : prefixes)
        if (key.startsWith(prefix))
            return true;
    return false;
}

QStringList loaderVariableNames(const QList<EnvVarEntry> &entries)
{
    QStringList found;
    for (const EnvVarEntry &entry : entries) {
        const QString key = entry.key.trimmed();
        if (isLoaderVariable(key) && !found.contains(key))
            found.append(key);
    }
    return found;
}
