#include "ParvelCLI/ProgressLine.h"

#include "Platform/System/Terminal.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <cstdio>

namespace ParvelCLI {
namespace {

// A terminal redraws the line at most this often: a copy reports every few hundred kilobytes.
constexpr std::chrono::milliseconds redrawInterval{100};

// Back to the line's start, and everything after the cursor erased.
constexpr char clearLine[] = "\r\x1b[K";

void writeProgress(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString sizeText(quint64 bytes) { return Platform::formatByteCount(qint64(std::min<quint64>(bytes, INT64_MAX))); }

} // namespace

ProgressLine::ProgressLine(const QString &label, bool json)
    : m_label(label)
    , m_enabled(!json && Platform::standardErrorIsTerminal())
{
}

ProgressLine::~ProgressLine()
{
    if (m_shown)
        writeProgress(clearLine);
}

Platform::ByteProgress ProgressLine::bytes()
{
    if (!m_enabled)
        return {};
    return [this](quint64 done, quint64 total) { show(done, total); };
}

void ProgressLine::show(quint64 done, quint64 total)
{
    const auto now = std::chrono::steady_clock::now();
    if (m_shown && now - m_lastShown < redrawInterval)
        return;
    m_lastShown = now;
    m_shown = true;
    const int percent = total == 0 ? 100 : int(std::min<quint64>(done, total) * 100 / total);
    writeProgress(clearLine + (m_label + QStringLiteral(": ") + sizeText(done) + QStringLiteral(" of ") + sizeText(total) +
                               QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)"))
                                  .toUtf8());
}

} // namespace ParvelCLI
