#pragma once

#include <QString>

#include <functional>

// Folder permissions do not bind root, and the tests may well run as root. To see how code
// behaves with a folder it cannot read, run it here: in a child process that, when started by
// root, first becomes the unprivileged user "nobody".
namespace Unprivileged {

// Gives the tree (links themselves, not their targets) to the user the child runs as, so
// that it may work there; does nothing unless the tests run as root. The temporary folders
// that hold the tree must be handed over too.
void handOver(const QString &path);

// Runs `body` in a child process and returns the status it returned (0 to 125), or -1 when the
// child could not be made or did not end normally. The body must not use test assertions:
// it reports through its status.
int run(const std::function<int()> &body);

} // namespace Unprivileged
