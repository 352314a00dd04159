/*
 * Reads and writes one budget warning through a shared key table, and derives an identity and a
 * critical flag from its texts.
 */
#include "VantoKit/Credits/VantoBudgetWarning.h"

using namespace Qt::StringLiterals;

namespace {

const auto budgetWarningKeys = [](auto &w, auto &&field) {
    field(u"kind"_s, w.kind);
    field(u"severity"_s, w.severity);
    field(u"app"_s, w.app);
    field(u"message"_s, w.message);
};

} // namespace

VantoBudgetWarning VantoBudgetWarning::fromJson(const Json::Reader &reader)
{
    reader.require({u"kind", u"severity", u"message"});
    return Json::readFields<VantoBudgetWarning>(reader, budgetWarningKeys);
}

QJsonObject VantoBudgetWarning::toJson() const { return Json::writeFields(*this, budgetWarningKeys); }

// Warnings alike in all four texts share an id, so it cannot tell repeats apart.
QString VantoBudgetWarning::id() const { return kind + u'|' + severity + u'|' + app.value_or(QString()) + u'|' + message; }

bool VantoBudgetWarning::isCritical() const { return severity.toLower() == u"critical"_s; }
