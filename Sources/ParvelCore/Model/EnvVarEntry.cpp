/*
 * Converts key/value rows to and from JSON, tests their keys and words the messages about them.
 * isVariableName and isLoaderVariable each back a collector that walks the entries and gathers
 * distinct trimmed keys in order. variablesNotice combines these for an editor and reports one
 * matter at a time: invalid names, then loader variables, then a replaced bus address. Names pass
 * through visibleNames before they enter a message.
 */
#include "ParvelCore/Model/EnvVarEntry.h"

#include "Platform/Text/VisibleEscapes.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const auto envVarKeys = [](auto &e, auto &&field) {
    field(u"id"_s, e.id);
    field(u"key"_s, e.key);
    field(u"value"_s, e.value);
};

} // namespace

EnvVarEntry EnvVarEntry::fromJson(const Json::Reader &r)
{
    EnvVarEntry entry = Json::readFields<EnvVarEntry>(r, envVarKeys);
    // An entry stored without an id (an earlier build's, another program's, one written by
    // hand) gets one made of its text, not a new one at each read: otherwise its record never
    // equals the same record read before, and every read of the store hands it out anew.
    if (const Json::Value id = r.member(u"id"); id.isUndefined() || id.isNull() || entry.id.isNull()) {
        // This namespace has to stay the same, or rows without a stored id would get different ids
        // from the same text.
        static const QUuid unstoredIds(u"6f0c1e52-3d8a-4b7e-9a41-2c55d0f7b913"_s);
        // A version 5 UUID is a hash of the namespace and the text, so equal rows get equal ids.
        // The null character keeps key "AB" with value "C" apart from key "A" with value "BC".
        entry.id = QUuid::createUuidV5(unstoredIds, entry.key + QChar(0) + entry.value);
    }
    return entry;
}

QJsonObject EnvVarEntry::toJson() const
{
    return Json::writeFields(*this, envVarKeys);
}

bool isVariableName(const QString &name)
{
    // The empty check must come first, since front() needs a character.
    if (name.isEmpty() || (name.front() >= u'0' && name.front() <= u'9'))
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        // The ranges are spelled out because QChar::isLetter would also accept letters outside
        // ASCII, such as "é".
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

QStringList invalidVariableNames(const QList<EnvVarEntry> &entries)
{
    QStringList found;
    for (const EnvVarEntry &entry : entries) {
        // isVariableName does not trim, so " HOME " would fail there; trimmed here, it passes as
        // HOME.
        const QString key = entry.key.trimmed();
        // The empty test keeps blank rows out, which isVariableName would otherwise report as
        // invalid.
        if (!key.isEmpty() && !isVariableName(key) && !found.contains(key))
            found.append(key);
    }
    return found;
}

namespace {

QString visibleNames(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names)
        shown.append(Platform::withVisibleEscapes(name));
    return shown.join(u", "_s);
}

} // namespace

QString refusedVariablesText(const QStringList &names, VantoLanguage language)
{
    const QString list = visibleNames(names);
    return vantoText(u"Left out, not a variable name: "_s + list, u"Değişken adı olmadığı için çıkarıldı: "_s + list, language);
}

QString replacedVariablesText(const QStringList &names, VantoLanguage language)
{
    const QString list = visibleNames(names);
    return vantoText(u"Replaced by the clone's own session bus: "_s + list,
                     u"Klonun kendi oturum veri yolu tarafından değiştirildi: "_s + list, language);
}

bool isLoaderVariable(const QString &name)
{
    // Trimmed here as well, so a caller may pass a key as typed.
    const QString key = name.trimmed();
    // Exact names, then prefixes: a search path, a start file or a module list each makes a
    // program read code or configuration from wherever the value points.
    static const QStringList names{
        u"PATH"_s,           u"BASH_ENV"_s,        u"ENV"_s,              u"SHELLOPTS"_s,
        u"BASHOPTS"_s,       u"PS4"_s,             u"PROMPT_COMMAND"_s,   u"PERLLIB"_s,
        u"NODE_OPTIONS"_s,   u"NODE_PATH"_s,       u"NODE_EXTRA_CA_CERTS"_s, u"ELECTRON_RUN_AS_NODE"_s,
        u"JAVA_TOOL_OPTIONS"_s, u"_JAVA_OPTIONS"_s, u"JDK_JAVA_OPTIONS"_s, u"CLASSPATH"_s,
        u"TCLLIBPATH"_s,     u"GTK_PATH"_s,        u"GTK_EXE_PREFIX"_s,   u"GTK_DATA_PREFIX"_s,
        u"GDK_PIXBUF_MODULE_FILE"_s, u"GDK_PIXBUF_MODULEDIR"_s, u"GSETTINGS_SCHEMA_DIR"_s,
        u"GCONV_PATH"_s,     u"LOCPATH"_s,         u"NLSPATH"_s,          u"HOSTALIASES"_s,
        u"QT_PLUGIN_PATH"_s, u"QML_IMPORT_PATH"_s, u"QML2_IMPORT_PATH"_s, u"QTWEBENGINE_CHROMIUM_FLAGS"_s,
        u"QTWEBENGINEPROCESS_PATH"_s, u"LIBVA_DRIVERS_PATH"_s, u"VDPAU_DRIVER_PATH"_s, u"GBM_BACKENDS_PATH"_s,
        u"FONTCONFIG_FILE"_s, u"FONTCONFIG_PATH"_s, u"SSL_CERT_FILE"_s,    u"SSL_CERT_DIR"_s,
        u"CURL_CA_BUNDLE"_s, u"REQUESTS_CA_BUNDLE"_s, u"XDG_CONFIG_DIRS"_s, u"XDG_DATA_DIRS"_s};
    // A prefix covers whatever begins with it, so PYTHONPATH and PYTHONHOME need no entries of
    // their own.
    static const QStringList prefixes{u"LD_"_s,     u"DYLD_"_s,    u"BASH_FUNC_"_s, u"PYTHON"_s,   u"PERL5"_s,
                                      u"RUBY"_s,    u"GEM_"_s,     u"LUA_"_s,       u"GIO_"_s,     u"GST_PLUGIN"_s,
                                      u"QT_QPA_"_s, u"OPENSSL_"_s, u"VK_"_s,        u"__EGL_"_s,   u"__GLX_"_s,
                                      u"LIBGL_"_s,  u"MESA_LOADER"_s};
    // The match is whole and case-sensitive: PATH is found, MY_PATH is not.
    if (names.contains(key))
        return true;
    for (const QString &prefix : prefixes)
        if (key.startsWith(prefix))
            return true;
    // GTK_MODULES, GTK3_MODULES, GTK_IM_MODULE_FILE and the like.
    return key.startsWith(u"GTK"_s) && key.contains(u"MODULE"_s);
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

QString invalidVariableNamesText(const QStringList &names, VantoLanguage language)
{
    const QString list = visibleNames(names);
    return vantoText(u"Not a variable name: "_s + list + u". Names are letters, digits and _, not beginning with a digit."_s,
                     u"Değişken adı değil: "_s + list + u". Adlar harf, rakam ve _ içerir, rakamla başlamaz."_s, language);
}

VariablesNotice variablesNotice(const QList<EnvVarEntry> &entries, VantoLanguage language, bool ownSessionBus)
{
    // Invalid names end the function and are the only case that sets refuses. Entries named 1X and
    // LD_PRELOAD give a notice about 1X alone; the loader warning appears once that name is
    // corrected.
    if (const QStringList invalid = invalidVariableNames(entries); !invalid.isEmpty())
        return {invalidVariableNamesText(invalid, language), true};
    if (const QStringList loaders = loaderVariableNames(entries); !loaders.isEmpty()) {
        const QString names = visibleNames(loaders);
        return {vantoText(u"Makes the program load code from where it points: "_s + names,
                          u"Programın gösterdiği yerden kod yüklemesine yol açar: "_s + names, language),
                false};
    }
    // The bus address is looked for only when neither earlier notice applied, and the first match
    // is enough because the message names just this variable.
    if (ownSessionBus)
        for (const EnvVarEntry &entry : entries)
            if (entry.key.trimmed() == u"DBUS_SESSION_BUS_ADDRESS"_s)
                return {replacedVariablesText({entry.key.trimmed()}, language), false};
    return {};
}
