/*
 * Fills a buffer from getrandom(2), unless a ScopedRandomSource has put a replacement into the one
 * process-wide slot. Scopes nest like a stack: each keeps the source it displaced and puts it
 * back, so they must end in the reverse order of their creation.
 */
#include "Platform/System/SecureRandom.h"

#include <cerrno>

#include <sys/random.h>

namespace Platform {
namespace {

ScopedRandomSource::Source &replacementSource()
{
    static ScopedRandomSource::Source source;
    return source;
}

} // namespace

std::optional<QByteArray> secureRandomBytes(qsizetype count)
{
    if (const ScopedRandomSource::Source &source = replacementSource())
        return source(count);
    QByteArray bytes(count, '\0');
    qsizetype filled = 0;
    while (filled < count) {
        const ssize_t got = ::getrandom(bytes.data() + filled, size_t(count - filled), 0);
        // A signal may interrupt the call before it delivers a byte, so that case is retried.
        // Other errors, or no bytes at all, give up the whole request, and a partly filled buffer
        // is not returned.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        filled += got;
    }
    return bytes;
}

ScopedRandomSource::ScopedRandomSource(Source source) : m_previous(std::exchange(replacementSource(), std::move(source))) {}

ScopedRandomSource::~ScopedRandomSource() { replacementSource() = std::move(m_previous); }

} // namespace Platform
