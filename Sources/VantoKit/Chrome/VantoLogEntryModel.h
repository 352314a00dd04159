#pragma once

#include "VantoKit/Foundation/Logging/VantoLogEntry.h"

#include <QAbstractListModel>
#include <QColor>

// The log entries the version-and-logs panel lists, newest first, each as the texts and
// colours of its row: the message (cut for display) as the display text, and a role for the
// time of day, the level and the category.
class VantoLogEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TimeRole = Qt::UserRole + 1,
        LevelRole,
        LevelColorRole,
        CategoryRole,
        CategoryColorRole,
    };

    // Longer messages are cut for display; the log's export keeps them whole.
    static constexpr qsizetype shownMessageLength = 2000;

    explicit VantoLogEntryModel(const QColor &accentColor, QObject *parent = nullptr);

    void setEntries(const QList<VantoLogEntry> &entries);

    static QColor levelColor(VantoLogLevel level);
    static QString shownMessage(const QString &message);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<VantoLogEntry> m_entries;
    QColor m_categoryColor;
};
