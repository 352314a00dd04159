// GLib's headers use names that Qt's keywords take over, so they come first.
#include <libsecret/secret.h>

#include "Platform/Secrets/SecretServiceStore.h"


namespace Platform {

namespace {

// The generic schema, matched by its two attributes alone, so items stored by other programs
// with the same attributes are the same items.
const SecretSchema *schema()
{
    static const SecretSchema genericSchema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &genericSchema;
}

QString takeMessage(GError *error)
{
    const QString message = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown failure");
    g_clear_error(&error);
    return message;
}

// The two addressing attributes; the texts live as long as the object.
class Attributes {
public:
    Attributes(const QString &service, const QString &account)
        : m_service(service.toUtf8())
        , m_account(account.toUtf8())
        , m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char *>("service"), m_service.data());
        g_hash_table_insert(m_table, const_cast<char *>("account"), m_account.data());
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes &) = delete;
    Attributes &operator=(const Attributes &) = delete;

    GHashTable *table() const { return m_table; }

private:
    QByteArray m_service;
    QByteArray m_account;
    GHashTable *m_table;
};

// One conversation with the Secret Service, on a proxy of its own whose callbacks run in a
// main context of its own, so nothing of it reaches the program's main loop.
class Session {
public:
    Session()
        : m_context(g_main_context_new())
    {
        g_main_context_push_thread_default(m_context);
        GError *error = nullptr;
        // The process's session bus connection; losing the bus must not end the program.
        if (GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
            m_service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, &error);
        }
        if (!m_service)
            m_failure = takeMessage(error);
    }
    ~Session()
    {
        g_clear_object(&m_service);
        g_main_context_pop_thread_default(m_context);
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_main_context_unref(m_context);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    SecretService *service() const { return m_service; }
    QString failure() const { return m_failure; }

private:
    GMainContext *m_context;
    SecretService *m_service = nullptr;
    QString m_failure;
};

} // namespace

bool SecretServiceStore::save(const QByteArray &secret, const QString &service, const QString &account, QString *error)
{
    const Session session;
    if (!session.service()) {
        if (error)
            *error = session.failure();
        return false;
    }
    const Attributes attributes(service, account);
    SecretValue *value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    GError *failure = nullptr;
    // The service replaces an item with the same attributes as it stores the new one.
    const gboolean stored = secret_service_store_sync(session.service(), schema(), attributes.table(),
                                                      SECRET_COLLECTION_DEFAULT, service.toUtf8().constData(), value,
                                                      nullptr, &failure);
    secret_value_unref(value);
    if (!stored) {
        const QString message = takeMessage(failure);
        if (error)
            *error = message;
        return false;
    }
    return true;
}

std::optional<QByteArray> SecretServiceStore::load(const QString &service, const QString &account)
{
    const Session session;
    if (!session.service())
        return std::nullopt;
    const Attributes attributes(service, account);
    GError *failure = nullptr;
    SecretValue *value = secret_service_lookup_sync(session.service(), schema(), attributes.table(), nullptr, &failure);
    g_clear_error(&failure);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    QByteArray secret(bytes, qsizetype(length));
    secret_value_unref(value);
    return secret;
}

bool SecretServiceStore::exists(const QString &service, const QString &account)
{
    const Session session;
    if (!session.service())
        return false;
    const Attributes attributes(service, account);
    GError *failure = nullptr;
    // Locked items match too; without the unlock flag nothing is unlocked, so nothing prompts.
    GList *items = secret_service_search_sync(session.service(), schema(), attributes.table(), SECRET_SEARCH_NONE,
                                              nullptr, &failure);
    g_clear_error(&failure);
    const bool found = items != nullptr;
    g_list_free_full(items, g_object_unref);
    return found;
}

void SecretServiceStore::remove(const QString &service, const QString &account)
{
    const Session session;
    if (!session.service())
        return;
    const Attributes attributes(service, account);
    GError *failure = nullptr;
    secret_service_clear_sync(session.service(), schema(), attributes.table(), nullptr, &failure);
    g_clear_error(&failure);
}

} // namespace Platform
