#pragma once

#include "Support/TempHome.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"

#include <QByteArray>
#include <QMap>

#include <optional>

// A temporary home whose locale variables name the given preferred languages (LANGUAGE
// holds them, the others are C), and a shared localization store without cached catalogs
// or custom pack before and after the test.
class LanguageEnvironment {
public:
    explicit LanguageEnvironment(const QByteArray &preferredLanguages = "sr-RS:fil")
    {
        set("LANGUAGE", preferredLanguages);
        set("LC_ALL", "C");
        set("LC_MESSAGES", std::nullopt);
        set("LANG", "C");
        resetStore();
    }
    ~LanguageEnvironment()
    {
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
        resetStore();
    }
    LanguageEnvironment(const LanguageEnvironment &) = delete;
    LanguageEnvironment &operator=(const LanguageEnvironment &) = delete;

    const TempHome &home() const { return m_home; }

    void set(const char *name, const std::optional<QByteArray> &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

private:
    static void resetStore()
    {
        VantoLocalizationStore::shared().reloadCatalogs();
        VantoLocalizationStore::shared().clearCustomPack();
    }

    TempHome m_home;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};
