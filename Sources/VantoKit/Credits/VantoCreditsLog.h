#pragma once

#include <QString>

// The credits account's lines in the running application's log (category "credits"). No
// token is ever handed to it.
namespace VantoCreditsLog {

void info(const QString &message);
void warn(const QString &message);

} // namespace VantoCreditsLog
