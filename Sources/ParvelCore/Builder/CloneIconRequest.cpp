#include "ParvelCore/Builder/CloneIconRequest.h"

using namespace Qt::StringLiterals;

namespace {

const auto iconRequestKeys = [](auto &r, auto &&field) {
    field(u"kind"_s, r.kind, cloneKindNames);
    field(u"sourceAppPath"_s, r.sourceAppPath);
    field(u"displayName"_s, r.displayName);
    field(u"webURL"_s, r.webURL);
    field(u"style"_s, r.style);
    field(u"effect"_s, r.effect);
    field(u"icnsPath"_s, r.icnsPath);
    field(u"previewPNGPath"_s, r.previewPNGPath);
};

} // namespace

CloneIconRequest CloneIconRequest::fromJson(const Json::Reader &reader)
{
    reader.require({u"icnsPath"});
    return Json::readFields<CloneIconRequest>(reader, iconRequestKeys);
}

QJsonObject CloneIconRequest::toJson() const { return Json::writeFields(*this, iconRequestKeys); }
