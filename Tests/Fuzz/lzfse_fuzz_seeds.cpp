#include "Platform/Lzfse/Lzfse.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// Writes the seed corpus of lzfse_fuzz into the folder given: streams of every block kind
// from the encoder, and round-trip inputs (a block kind byte, then the data).
int main(int argc, char **argv)
{
    using Platform::Lzfse::BlockKind;
    if (argc != 2) {
        std::fprintf(stderr, "usage: lzfse_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    QByteArray pack = "{\"code\":\"tr\",\"strings\":{";
    for (int i = 0; i < 60; ++i)
        pack += "\"Item " + QByteArray::number(i) + "\":\"Öğe " + QByteArray::number(i * 3) + "\",";
    pack += "\"Quit\":\"Çık\"}}";
    QByteArray noise;
    for (int i = 0; i < 2500; ++i)
        noise += char((i * 7919 + i / 13) & 0xff);
    const QByteArray inputs[] = {
        "",
        "a",
        "hello, hello, hello world",
        pack,
        noise + "-" + noise,                                      // medium distances
        "far away" + QByteArray(20000, 'z') + "far away",         // a large distance
        QByteArray(3000, 'x') + "y" + QByteArray(300, 'x'),       // long matches
    };
    const BlockKind kinds[] = {BlockKind::Raw, BlockKind::Lzvn, BlockKind::LzfseV1, BlockKind::LzfseV2};
    int written = 0;
    const auto write = [&](const QByteArray &content) {
        QFile file(folder.filePath(QStringLiteral("seed-%1").arg(written++)));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    for (const QByteArray &input : inputs) {
        for (const BlockKind kind : kinds) {
            if (!write(Platform::Lzfse::compress(input, kind)) || !write(char(kind) + input.left(512)))
                return 1;
        }
    }
    std::printf("%d seeds in %s\n", written, argv[1]);
    return 0;
}
