#include "Platform/Secrets/SecretStore.h"

#include "Platform/Secrets/SecretServiceStore.h"

#include <atomic>

namespace Platform {

namespace {

std::atomic<SecretStore *> replacement{nullptr};

} // namespace

SecretStore &SecretStore::system()
{
    if (SecretStore *store = replacement.load())
        return *store;
    static SecretServiceStore secretService;
    return secretService;
}

SecretStore::ScopedReplacement::ScopedReplacement(SecretStore &store)
    : m_previous(replacement.exchange(&store))
{
}

SecretStore::ScopedReplacement::~ScopedReplacement() { replacement.store(m_previous); }

} // namespace Platform
