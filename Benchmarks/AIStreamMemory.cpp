// Resident memory while a long streamed chat reply is consumed piece by piece: prints the
// growth over the resident set before the request, at its highest (sampled every 1,000
// pieces), in MB, and the bytes of text received. With a work time, the reader spends that
// many microseconds on each piece, as a consumer that renders or parses would.
// Usage: ai-stream-memory <endpoint address> [work microseconds per piece]
#include "Platform/Processes/Processes.h"
#include "VantoKit/AI/VantoAIClient.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: ai-stream-memory <endpoint address> [work microseconds per piece]\n");
        return 2;
    }
    const auto work = std::chrono::microseconds(argc == 3 ? std::atol(argv[2]) : 0);
    VantoCreditsAccountManager manager;
    const VantoAIClient client(manager, {});
    const VantoAIConfig config = VantoAIConfig::make(VantoAIProvider::openAI, QString::fromLocal8Bit(argv[1]));
    const qint32 self = qint32(QCoreApplication::applicationPid());

    const quint64 start = Platform::processResidentBytes(self);
    quint64 highest = start;
    qint64 received = 0;
    qint64 pieces = 0;
    const std::unique_ptr<VantoAIStream> stream = client.completeStreaming(QStringLiteral("S"), QStringLiteral("U"), config, QStringLiteral("k"));
    try {
        while (const std::optional<QString> piece = stream->next()) {
            received += piece->size();
            for (const auto until = std::chrono::steady_clock::now() + work; std::chrono::steady_clock::now() < until;) {
            }
            if (++pieces % 1000 == 0)
                highest = std::max(highest, Platform::processResidentBytes(self));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the stream failed: %s\n", error.what());
        return 1;
    }
    highest = std::max(highest, Platform::processResidentBytes(self));
    std::printf("%.1f %lld\n", double(highest - start) / 1e6, static_cast<long long>(received));
    return 0;
}
