#include "ParvelCLI/Drawing/DrawingCommands.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Builder/CloneIconRequest.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QFontDatabase>

#include <cstdio>
#include <exception>
#include <thread>

// The drawing half of a creation run by parvel-cli: one clone's icon, drawn as asked.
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
        CloneIconComposer::writeICNS(request.kind, request.sourceAppPath, request.displayName, request.webURL,
                                     request.style, request.effect, request.icnsPath, request.previewPNGPath);
        return 0;
    } catch (const ParvelError &error) {
        return failed(error.localizedDescription(VantoLanguage::current()));
    } catch (const std::exception &error) {
        return failed(QString::fromUtf8(error.what()));
    }
}

} // namespace ParvelCLI
