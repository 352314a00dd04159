/*
 * Hands out the process-wide secret store: an atomic pointer holds any replacement, and each scope
 * puts back the pointer it displaced, so nested scopes must end in reverse order.
 */
#include "Platform/Secrets/SecretStore.h"

#include "Platform/Secrets/SecretServiceStore.h"

#include <atomic>

namespace Platform {

namespace {

std::atomic<SecretStore *> replacementStore{nullptr};

} // namespace

SecretStore &SecretStore::system()
{
    if (SecretStore *store = replacementStore.load())
        return *store;
    static SecretServiceStore secretService;
    return secretService;
}

SecretStore::ScopedReplacement::ScopedReplacement(SecretStore &store)
    : m_previous(replacementStore.exchange(&store))
{
}

SecretStore::ScopedReplacement::~ScopedReplacement() { replacementStore.store(m_previous); }

} // namespace Platform
