/*
 * Grants every request, and shares one instance that is built on first use.
 */
#include "Platform/Files/SecurityScope.h"

namespace Platform {

bool SecurityScope::startAccessing(const QString &)
{
    return true;
}

void SecurityScope::stopAccessing(const QString &)
{
}

SecurityScope &SecurityScope::system()
{
    static SecurityScope scope;
    return scope;
}

} // namespace Platform
