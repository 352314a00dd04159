#include "VantoKit/Credits/VantoBudgetWarning.h"

using namespace Qt::StringLiterals;

VantoBudgetWarning VantoBudgetWarning::fromJson(const Json::Reader &reader)
{
    reader.require({u"kind", u"severity", u"message"});
    return {
        .kind = reader.string(u"kind"),
        .severity = reader.string(u"severity"),
        .app = reader.optionalString(u"app"),
        .message = reader.string(u"message"),
    };
}

QJsonObject VantoBudgetWarning::toJson() const
{
    return Json::Writer()
        .set(u"kind"_s, kind)
        .set(u"severity"_s, severity)
        .setOptional(u"app"_s, app)
        .set(u"message"_s, message)
        .object();
}

QString VantoBudgetWarning::id() const { return kind + u'|' + severity + u'|' + app.value_or(QString()) + u'|' + message; }

bool VantoBudgetWarning::isCritical() const { return severity.toLower() == u"critical"_s; }
