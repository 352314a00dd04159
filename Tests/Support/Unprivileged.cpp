/*
 * Runs a function in a forked child that gives up root first, and hands files to the user that
 * child becomes. Both parts take the user and group from the same two lookups, so the owner of the
 * files and the child's identity agree.
 */
#include "Support/Unprivileged.h"

#include <QDirIterator>
#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Unprivileged {
namespace {

uid_t childUser()
{
    const passwd *entry = getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}

gid_t childGroup()
{
    const passwd *entry = getpwnam("nobody");
    return entry ? entry->pw_gid : 65534;
}

} // namespace

void handOver(const QString &path)
{
    if (geteuid() != 0)
        return;
    const auto give = [](const QString &item) { lchown(QFile::encodeName(item).constData(), childUser(), childGroup()); };
    give(path);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        give(it.next());
}

int run(const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The order matters: once setuid has dropped root, the groups could no longer be changed.
        // Status 126 lies outside the body's range of 0 to 125.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(childGroup()) != 0 || setuid(childUser()) != 0))
            _exit(126);
        // _exit skips the exit handlers and buffered output that the child copied from the test
        // process.
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace Unprivileged
