#include "ParvelCLI/ParvelCLI.h"

#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace ParvelCLI {

QString printableText(const QString &text, bool keepLineBreaks)
{
    // "scheme://user:password@host" shows as "scheme://user@host".
    static const QRegularExpression credentials(u"([A-Za-z][A-Za-z0-9+.-]*://[^\\s/@:]*):[^\\s/@]*@"_s);
    QString shown = text;
    // Most lines hold no address: the pattern is compiled only for one that does.
    if (shown.contains(u"://"))
        shown.replace(credentials, u"\\1@"_s);
    return vantoWithVisibleEscapes(shown, keepLineBreaks);
}

QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

} // namespace ParvelCLI
