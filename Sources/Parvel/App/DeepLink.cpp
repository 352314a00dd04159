/*
 * Turns a "parvel:" address into a host and an argument, then maps the host to calls on a
 * DeepLinkActions. Parsing lower-cases the host and trims the argument, and dispatching relies on
 * that, since it compares hosts exactly. Launches go straight through, while stopping and cache
 * cleaning use the asking calls. A link that named a missing clone or group yields nothing; the
 * others yield a log line built from escaped text.
 */
#include "Parvel/App/DeepLink.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Outside text in a log line: control characters shown as escapes, at most 200 characters.
QString loggable(const QString &text)
{
    constexpr qsizetype limit = 200;
    QString shown;
    for (const QChar c : text.left(limit)) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            shown += u"\\u{%1}"_s.arg(c.unicode(), 0, 16);
        else
            shown += c;
    }
    if (text.size() > limit)
        shown += u'…';
    return shown;
}

QString logLine(const DeepLink &link)
{
    return u"Deep link parvel://"_s + loggable(link.host) + u" with argument \""_s + loggable(link.argument) + u'"';
}

} // namespace

bool isDeepLink(const QUrl &url) { return url.scheme().compare(u"parvel"_s, Qt::CaseInsensitive) == 0; }

DeepLink parseDeepLink(const QUrl &url)
{
    // The path's escapes are resolved here, once: a second pass would turn a name that holds
    // "%41" into another name.
    QString argument = url.path(QUrl::FullyDecoded);
    // Trims slashes at both ends and keeps inner ones: "//Work/" gives start 2 and end 6, hence
    // "Work". For "///" the two meet at 3 and the argument is empty.
    qsizetype start = 0;
    qsizetype end = argument.size();
    while (start < end && argument.at(start) == u'/')
        ++start;
    while (end > start && argument.at(end - 1) == u'/')
        --end;
    return {url.host(QUrl::FullyDecoded).toLower(), argument.mid(start, end - start)};
}

std::optional<QString> dispatchDeepLink(const DeepLink &link, DeepLinkActions &actions)
{
    const QString &host = link.host;
    if (host == u"launch"_s || host == u"stop"_s) {
        // Looked up before the window is touched, so an unknown clone changes nothing on screen.
        const std::optional<CloneInstance> clone = actions.findClone(link.argument);
        if (!clone)
            return std::nullopt;
        if (host == u"launch"_s) {
            actions.launchClone(*clone);
        } else {
            actions.showStudioWindow();
            actions.askToStopClone(*clone);
        }
    } else if (host == u"launch-group"_s) {
        // Held in a local list because the iterator found below points into it until launchGroup
        // has run. The first group whose name or id matches wins.
        const QList<CloneWorkspaceGroup> groups = actions.groups();
        const auto group = std::find_if(groups.cbegin(), groups.cend(), [&](const CloneWorkspaceGroup &candidate) {
            return candidate.name.compare(link.argument, Qt::CaseInsensitive) == 0 ||
                   candidate.id.toString(QUuid::WithoutBraces).compare(link.argument, Qt::CaseInsensitive) == 0;
        });
        if (group == groups.cend())
            return std::nullopt;
        actions.launchGroup(*group);
    } else if (host == u"stop-all"_s) {
        actions.showStudioWindow();
        actions.askToStopAllRunningClones();
    } else if (host == u"clean-cache"_s) {
        actions.showStudioWindow();
        actions.askToCleanAllCaches();
    } else if (host == u"new"_s) {
        actions.showStudioWindow();
        // An exact match: "web" opens the web wizard, while "Web", an empty argument or other text
        // opens the one for applications.
        actions.openCreateWizard(link.argument == u"web"_s ? CloneKind::webApp : CloneKind::appInstance);
    } else {
        // An unknown or empty host just brings up the window, and that is logged as well.
        actions.showStudioWindow();
    }
    return logLine(link);
}
