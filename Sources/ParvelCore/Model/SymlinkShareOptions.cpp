#include "ParvelCore/Model/SymlinkShareOptions.h"

using namespace Qt::StringLiterals;

QStringList SymlinkShareOptions::relativePathsToLink() const
{
    QStringList items;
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

SymlinkShareOptions SymlinkShareOptions::fromJson(const Json::Reader &r)
{
    const SymlinkShareOptions d;
    SymlinkShareOptions o;
    o.shareDesktop = r.boolean(u"shareDesktop", d.shareDesktop);
    o.shareDocuments = r.boolean(u"shareDocuments", d.shareDocuments);
    o.shareDownloads = r.boolean(u"shareDownloads", d.shareDownloads);
    o.shareSSH = r.boolean(u"shareSSH", d.shareSSH);
    o.shareGitConfig = r.boolean(u"shareGitConfig", d.shareGitConfig);
    o.shareDocker = r.boolean(u"shareDocker", d.shareDocker);
    o.shareShellRC = r.boolean(u"shareShellRC", d.shareShellRC);
    return o;
}

QJsonObject SymlinkShareOptions::toJson() const
{
    return Json::Writer()
        .set(u"shareDesktop"_s, shareDesktop)
        .set(u"shareDocuments"_s, shareDocuments)
        .set(u"shareDownloads"_s, shareDownloads)
        .set(u"shareSSH"_s, shareSSH)
        .set(u"shareGitConfig"_s, shareGitConfig)
        .set(u"shareDocker"_s, shareDocker)
        .set(u"shareShellRC"_s, shareShellRC)
        .object();
}
