/*
 * Decides whether a row is shown for the chosen filter chip and search text. The category is
 * tested first, so a search narrows the chosen category and never brings in rows from outside it.
 */
#include "VantoKit/AISettings/VantoUnifiedModelRowItem.h"

bool VantoUnifiedModelRowItem::belongs(VantoAIModelFilterCategory category) const
{
    switch (category) {
    case VantoAIModelFilterCategory::all: return true;
    case VantoAIModelFilterCategory::tavenmoor: return isTavenmoorManaged;
    // Managed rows count as cloud too, since the builder leaves isLocal false for them.
    case VantoAIModelFilterCategory::cloud: return !isLocal;
    case VantoAIModelFilterCategory::local: return isLocal;
    case VantoAIModelFilterCategory::installed: return isInstalledLocally;
    case VantoAIModelFilterCategory::reasoning: return supportsReasoning;
    case VantoAIModelFilterCategory::vision: return supportsVision;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

bool VantoUnifiedModelRowItem::matches(VantoAIModelFilterCategory category, const QString &query) const
{
    if (!belongs(category))
        return false;
    // The query is searched as one piece: "qwen 8b" does not find "qwen3:8b".
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    for (const QString *field : {&displayName, &apiModelId, &vendor, &providerId, &summaryText})
        if (field->toLower().contains(needle))
            return true;
    for (const QString &tag : tags)
        if (tag.toLower().contains(needle))
            return true;
    return false;
}
