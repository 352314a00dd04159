/*
 * Writes messages under the "credits" category to the logger of the current application, which is
 * looked up by name again for each message, so nothing is kept between calls.
 */
#include "VantoKit/Credits/VantoCreditsLog.h"

#include "Platform/System/Bundle.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

using namespace Qt::StringLiterals;

namespace VantoCreditsLog {

namespace {

VantoAppLogger &logger()
{
    return VantoAppLogger::shared(VantoFeedbackService::resolvedCurrentAppName(Platform::Bundle::main(), u"Tavenmoor"_s));
}

} // namespace

void info(const QString &message) { logger().info(message, u"credits"_s); }

void warn(const QString &message) { logger().warn(message, u"credits"_s); }

} // namespace VantoCreditsLog
