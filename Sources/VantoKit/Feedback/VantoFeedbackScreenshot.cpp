#include "VantoKit/Feedback/VantoFeedbackScreenshot.h"

#include "Platform/Text/ByteCountFormatter.h"

QString VantoFeedbackScreenshot::formattedSize() const
{
    return Platform::formatByteCount(data.size(), Platform::ByteCountStyle::File);
}
