// GLib names a member "signals", which Qt's headers make a keyword: GIO comes first.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "Platform/Desktop/Dock.h"

#include "Platform/Files/Folders.h"

#include <QFile>

#include <atomic>
#include <memory>

namespace Platform {
namespace {

constexpr const char *shellSchemaId = "org.gnome.shell";
constexpr const char *favoritesKey = "favorite-apps";

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema *schema) const { g_settings_schema_unref(schema); }
};
using Settings = std::unique_ptr<GSettings, GObjectUnref>;
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;

// A desktop session that names itself and is not GNOME does not read GNOME Shell's list, even
// when the schema is installed.
bool sessionReadsShellFavorites()
{
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktops.isEmpty())
        return true;
    for (const QString &desktop : desktops.split(QLatin1Char(':')))
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Schema shellSchema()
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    Schema schema(g_settings_schema_source_lookup(source, shellSchemaId, TRUE));
    if (schema && !g_settings_schema_has_key(schema.get(), favoritesKey))
        return nullptr;
    return schema;
}

// GLib reads GSETTINGS_BACKEND's keyfile folder once per process; here it follows
// XDG_CONFIG_HOME as every other folder of ours does.
Settings openSettings(GSettingsSchema *schema)
{
    if (qgetenv("GSETTINGS_BACKEND") == "keyfile") {
        const QByteArray file = QFile::encodeName(configDirectory() + QStringLiteral("/glib-2.0/settings/keyfile"));
        std::unique_ptr<GSettingsBackend, GObjectUnref> backend(
            g_keyfile_settings_backend_new(file.constData(), "/", nullptr));
        return Settings(g_settings_new_full(schema, backend.get(), nullptr));
    }
    return Settings(g_settings_new_full(schema, nullptr, nullptr));
}

bool holdsNames(GSettingsSchema *schema)
{
    GSettingsSchemaKey *key = g_settings_schema_get_key(schema, favoritesKey);
    const bool names = g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_STRING_ARRAY);
    g_settings_schema_key_unref(key);
    return names;
}

// A desktop-file id: a file name ending in ".desktop", as GSettings can store it.
bool isDesktopFileId(const QString &id)
{
    if (!id.endsWith(QLatin1String(".desktop")) || id.size() == int(qstrlen(".desktop")))
        return false;
    for (const QChar c : id)
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c.isSurrogate())
            return false;
    return true;
}

class ShellFavorites final : public Dock {
public:
    bool isAvailable() const override { return sessionReadsShellFavorites() && shellSchema() != nullptr; }

    std::optional<QStringList> favorites() const override
    {
        const Schema schema = shellSchema();
        if (!schema || !sessionReadsShellFavorites() || !holdsNames(schema.get()))
            return std::nullopt;
        const Settings settings = openSettings(schema.get());
        gchar **values = g_settings_get_strv(settings.get(), favoritesKey);
        QStringList ids;
        for (gchar **value = values; *value; ++value)
            ids.append(QString::fromUtf8(*value));
        g_strfreev(values);
        return ids;
    }

    std::optional<QString> setFavorites(const QStringList &ids) override
    {
        const Schema schema = shellSchema();
        if (!schema || !sessionReadsShellFavorites())
            return QStringLiteral("this desktop has no dock to pin to");
        if (!holdsNames(schema.get()))
            return QStringLiteral("\"favorite-apps\" of org.gnome.shell is not a list of names");
        // Only ids new to the list are checked: what the user or another program put there
        // (a "steam" without ".desktop", say) stays as it is.
        const QStringList current = favorites().value_or(QStringList());
        for (const QString &id : ids)
            if (!current.contains(id) && !isDesktopFileId(id))
                return QStringLiteral("\"%1\" is not a desktop-file id").arg(id);
        const Settings settings = openSettings(schema.get());
        if (!g_settings_is_writable(settings.get(), favoritesKey))
            return QStringLiteral("\"favorite-apps\" of org.gnome.shell is locked");
        QList<QByteArray> utf8;
        std::vector<const gchar *> values;
        for (const QString &id : ids)
            utf8.append(id.toUtf8());
        for (const QByteArray &value : utf8)
            values.push_back(value.constData());
        values.push_back(nullptr);
        if (!g_settings_set_strv(settings.get(), favoritesKey, values.data()))
            return QStringLiteral("the desktop refused the new \"favorite-apps\"");
        g_settings_sync();
        return std::nullopt;
    }
};

ShellFavorites shellFavorites;
std::atomic<Dock *> installed{nullptr};

} // namespace

Dock &Dock::current()
{
    Dock *dock = installed.load();
    return dock ? *dock : shellFavorites;
}

void Dock::setCurrent(Dock *dock) { installed.store(dock); }

} // namespace Platform
