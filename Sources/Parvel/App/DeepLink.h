#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneWorkspaceGroup.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A "parvel:" address: what to do (the host, lower-cased) and to what (the path without its
// outer slashes, percent escapes resolved once).
struct DeepLink {
    QString host;
    QString argument;

    friend bool operator==(const DeepLink &, const DeepLink &) = default;
};

// True for the "parvel" scheme in any letter case.
bool isDeepLink(const QUrl &url);
DeepLink parseDeepLink(const QUrl &url);

// What a link may do in the studio; the studio's delegate answers with its view model, tests
// record the calls.
class DeepLinkActions {
public:
    virtual ~DeepLinkActions() = default;

    // The stored clone the text names (id, name, id prefix or part of a name), read afresh.
    virtual std::optional<CloneInstance> findClone(const QString &query) const = 0;
    virtual QList<CloneWorkspaceGroup> groups() const = 0;

    virtual void showStudioWindow() = 0;
    virtual void launchClone(const CloneInstance &clone) = 0;
    virtual void launchGroup(const CloneWorkspaceGroup &group) = 0;
    // Whoever opened the link (a web page can ask a browser to), these change things only once
    // the user has seen what will happen and confirmed it; none forces a stop.
    virtual void askToStopClone(const CloneInstance &clone) = 0;
    virtual void askToStopAllRunningClones() = 0;
    virtual void askToCleanAllCaches() = 0;
    virtual void openCreateWizard(CloneKind kind) = 0;
};

// Carries the link out. Returns a line for the log saying what it did, or nothing when it
// did nothing (a clone or group that is not there).
std::optional<QString> dispatchDeepLink(const DeepLink &link, DeepLinkActions &actions);
