#pragma once

#include "VantoKit/Foundation/Logging/VantoLogEntry.h"

#include <QWidget>

#include <array>

class QLabel;

// One row of the version-and-logs panel's log: the time of day, the level in its colour and
// the category in columns of fixed widths, then the message, wrapped, in the rest of the row.
// The row places its labels itself and keeps its height for the last width asked, so a list
// of many rows lays out in one quick pass.
class VantoLogEntryRow : public QWidget {
    Q_OBJECT
public:
    // Longer messages are cut for display; the log's export keeps them whole.
    static constexpr qsizetype shownMessageLength = 2000;

    VantoLogEntryRow(const VantoLogEntry &entry, const QColor &accentColor, QWidget *parent = nullptr);

    static QColor levelColor(VantoLogLevel level);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // One line high: layouts take the height from heightForWidth().
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A selectable label keeps a whole text document; the message becomes selectable once the
    // pointer is over its row, which is where a selection starts.
    void enterEvent(QEnterEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(QWidget *child, const QRect &rect);
    int messageHeight(int width) const;
    void measureOneLine() const;
    int lineHeight() const;

    std::array<QLabel *, 3> m_columns;
    QLabel *m_message;
    mutable int m_oneLineWidth = -1;
    mutable int m_oneLineHeight = 0;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};
