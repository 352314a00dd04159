/*
 * Names the suite's log after the application's identity, then the program, then a fixed word, and
 * keeps the first logger it gets.
 */
#include "VantoKit/Suite/VantoSuiteLog.h"

#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

VantoAppLogger &VantoSuiteLog::logger()
{
    // Chosen on the first call, so an application name set later no longer counts.
    static VantoAppLogger &log = [&]() -> VantoAppLogger & {
        QString name;
        if (const std::optional<VantoAppIdentity> identity = VantoAppIdentity::current()) {
            const QString raw = identity->rawValue();
            name = raw.left(1).toUpper() + raw.mid(1);
        }
        if (name.isEmpty())
            name = QCoreApplication::applicationName();
        return VantoAppLogger::shared(name.isEmpty() ? u"VantoKit"_s : name);
    }();
    return log;
}
