/*
 * Turns any exception from a credits operation into a plain value that can cross from the worker
 * to the store. Credits and HTTP errors bring their own readable text; the others get a general
 * sentence, and their details go to the log.
 */
#include "VantoKit/Credits/VantoCreditsWork.h"

#include "Platform/Formats/Json.h"
#include "VantoKit/Credits/VantoCreditsLog.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Network/VantoHTTPError.h"

using namespace Qt::StringLiterals;

VantoCreditsFailure VantoCreditsFailure::of(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type behind the pointer is found. The handlers run from specific
        // to general, since the first match wins.
        std::rethrow_exception(error);
    } catch (const VantoCreditsError &credits) {
        // Only this case sets a credits kind, so is() answers false for every other failure.
        return {credits.errorDescription(), credits.kind(), credits.kind() == VantoCreditsError::Kind::signInCancelled};
    } catch (const VantoHTTPError &http) {
        return {http.errorDescription(), std::nullopt, http.kind() == VantoHTTPError::Kind::cancelled};
    } catch (const Json::DecodeError &decoding) {
        VantoCreditsLog::warn(u"A gateway reply could not be read: "_s + decoding.message());
        return {vantoText(u"The data couldn’t be read because it isn’t in the correct format."_s,
                          u"Veriler doğru biçimde olmadığından okunamadı."_s, VantoLanguage::current()),
                std::nullopt};
    } catch (const std::exception &other) {
        // Does not return: like the handler below, it goes on to the general text after the try.
        VantoCreditsLog::warn(u"A credits operation failed: "_s + QString::fromUtf8(other.what()));
    } catch (...) {
        VantoCreditsLog::warn(u"A credits operation failed."_s);
    }
    return {vantoText(u"The operation couldn’t be completed."_s, u"İşlem tamamlanamadı."_s, VantoLanguage::current()),
            std::nullopt};
}
