#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// Random bytes fit for secrets, from the kernel's generator (getrandom(2)). There is no
// weaker fallback: when the kernel cannot give them, there are none.
namespace Platform {

std::optional<QByteArray> secureRandomBytes(qsizetype count);

// Replaces the kernel's generator for this process until the scope ends (tests).
class ScopedRandomSource {
public:
    using Source = std::function<std::optional<QByteArray>(qsizetype count)>;
    explicit ScopedRandomSource(Source source);
    ~ScopedRandomSource();
    ScopedRandomSource(const ScopedRandomSource &) = delete;
    ScopedRandomSource &operator=(const ScopedRandomSource &) = delete;

private:
    Source m_previous;
};

} // namespace Platform
