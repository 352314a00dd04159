#pragma once

#include <QString>
#include <QStringList>

// What the running system calls itself, for texts that describe it.
namespace Platform::OperatingSystem {

// PRETTY_NAME of the first os-release file that exists ("Debian GNU/Linux 12 (bookworm)");
// "Linux" when that file names none.
QString prettyName(const QStringList &osReleaseFiles = {QStringLiteral("/etc/os-release"),
                                                       QStringLiteral("/usr/lib/os-release")});
// The machine as the kernel names it ("x86_64", "aarch64").
QString machineArchitecture();
// prettyName(), " (", machineArchitecture(), ")".
QString description();

} // namespace Platform::OperatingSystem
