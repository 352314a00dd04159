#include "ParvelCLI/Drawing/DrawingCommands.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Builder/CloneIconRequest.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImageWriter>

#include <cstdio>
#include <exception>
#include <thread>

// The drawing half of a creation run by parvel-cli: one clone's icon, drawn as asked and handed
// back on standard output as an icon file's bytes. It writes no file: parvel-cli puts the
// icon where its claims say, so a drawing started before them leaves nothing behind.
namespace ParvelCLI {
namespace {

int failed(const QString &message)
{
    const QByteArray bytes = message.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return 1;
}

} // namespace

int runIconDrawing(const QByteArray &requestJson)
{
    try {
        const CloneIconRequest request = CloneIconRequest::fromJson(Json::Reader::of(Json::parse(requestJson)));
        // The desktop's fonts are read while the picture is decoded: the label is drawn last.
        std::jthread fonts([] { QFontDatabase::families(); });
        // Before Qt's own PNG writer, every image plugin is loaded and asked whether it writes
        // PNG. None does: where only icon files are read, none is looked for at all, else they
        // are loaded while the picture is decoded.
        std::jthread plugins;
        if (CloneIconComposer::readsOnlyIconFiles(request.kind, request.sourceAppPath, request.style))
            QCoreApplication::setLibraryPaths({});
        else
            plugins = std::jthread([] { QImageWriter::supportedImageFormats(); });
        const QByteArray iconFile = CloneIconComposer::composeIconFile(request.kind, request.sourceAppPath, request.displayName,
                                                                       request.webURL, request.style, request.effect);
        if (std::fwrite(iconFile.constData(), 1, size_t(iconFile.size()), stdout) != size_t(iconFile.size()) ||
            std::fflush(stdout) != 0)
            return failed(QStringLiteral("The drawn icon could not be handed over."));
        return 0;
    } catch (const ParvelError &error) {
        return failed(error.localizedDescription(VantoLanguage::current()));
    } catch (const std::exception &error) {
        return failed(QString::fromUtf8(error.what()));
    }
}

} // namespace ParvelCLI
