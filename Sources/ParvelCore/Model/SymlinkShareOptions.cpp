/*
 * Turns the share switches into the home-relative names to link, and carries the same switches to
 * and from JSON. One key list drives both reading and writing, so the two directions use the same
 * names. The link table is separate: a new switch needs a row there as well.
 */
#include "ParvelCore/Model/SymlinkShareOptions.h"

using namespace Qt::StringLiterals;

QStringList SymlinkShareOptions::relativePathsToLink() const
{
    QStringList items;
    // Row order is result order: the default switches give Desktop, Documents, Downloads.
    const std::pair<bool, QString> switches[] = {
        {shareDesktop, u"Desktop"_s}, {shareDocuments, u"Documents"_s}, {shareDownloads, u"Downloads"_s},
        {shareSSH, u".ssh"_s},        {shareGitConfig, u".gitconfig"_s}, {shareDocker, u".docker"_s},
        {shareShellRC, u".zshrc"_s},
    };
    for (const auto &[on, item] : switches)
        if (on)
            items.append(item);
    return items;
}

namespace {

// The keys of a "symlinkShare" object (Json::readFields, Json::writeFields).
const auto symlinkShareKeys = [](auto &o, auto &&field) {
    // Renaming a key leaves values stored under the old one unread.
    field(u"shareDesktop"_s, o.shareDesktop);
    field(u"shareDocuments"_s, o.shareDocuments);
    field(u"shareDownloads"_s, o.shareDownloads);
    field(u"shareSSH"_s, o.shareSSH);
    field(u"shareGitConfig"_s, o.shareGitConfig);
    field(u"shareDocker"_s, o.shareDocker);
    field(u"shareShellRC"_s, o.shareShellRC);
};

} // namespace

SymlinkShareOptions SymlinkShareOptions::fromJson(const Json::Reader &r)
{
    return Json::readFields<SymlinkShareOptions>(r, symlinkShareKeys);
}

QJsonObject SymlinkShareOptions::toJson() const
{
    return Json::writeFields(*this, symlinkShareKeys);
}
