/*
 * Turns stored log entries into what a list view asks for, row by row: data() builds each text
 * from the entry at that row when it is asked, and nothing is formatted ahead. The entries come in
 * whole through setEntries(), which resets the model, so views drop their indexes and read
 * everything again. The category colour is worked out once, in the constructor, and is the same
 * for every row.
 */
#include "VantoKit/Chrome/VantoLogEntryModel.h"

#include "VantoKit/Chrome/VantoVersionLogsViewState.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

using namespace Qt::StringLiterals;

VantoLogEntryModel::VantoLogEntryModel(const QColor &accentColor, QObject *parent)
    : QAbstractListModel(parent)
    , m_categoryColor(withOpacity(accentColor, 0.9))
{
}

void VantoLogEntryModel::setEntries(const QList<VantoLogEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

QColor VantoLogEntryModel::levelColor(VantoLogLevel level)
{
    switch (level) {
    case VantoLogLevel::debug: return VantoGlassTokens::textMuted();
    case VantoLogLevel::info: return VantoGlassTokens::success();
    case VantoLogLevel::warn: return VantoGlassTokens::warning();
    case VantoLogLevel::error: return VantoGlassTokens::danger();
    }
    return VantoGlassTokens::textMuted();
}

QString VantoLogEntryModel::shownMessage(const QString &message)
{
    // A message of 2000 characters passes whole; one of 2001 becomes its first 2000 and the
    // ellipsis.
    return message.size() > shownMessageLength ? message.left(shownMessageLength) + u'…' : message;
}

int VantoLogEntryModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children: without this test a valid parent would seem to hold the whole list
    // again.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant VantoLogEntryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const VantoLogEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return shownMessage(entry.message);
    case TimeRole: return VantoVersionLogsViewState::timeOfDay(entry.timestamp);
    case LevelRole: return vantoLogLevelLabel(entry.level);
    case LevelColorRole: return levelColor(entry.level);
    case CategoryRole: return QString(u'[' + entry.category + u']');
    case CategoryColorRole: return m_categoryColor;
    }
    return {};
}
