#include "VantoKit/FoundationUI/Text/VantoActionText.h"

using namespace Qt::StringLiterals;

QString vantoActionText(const QString &title)
{
    QString escaped = title;
    return escaped.replace(u'&', u"&&"_s);
}

QString vantoShownText(const QString &actionText)
{
    QString shown;
    shown.reserve(actionText.size());
    for (qsizetype i = 0; i < actionText.size(); ++i) {
        // A lone "&" marks the next letter as the mnemonic; "&&" stands for one "&".
        if (actionText.at(i) == u'&' && i + 1 < actionText.size())
            ++i;
        shown += actionText.at(i);
    }
    return shown;
}
