#pragma once

#include <QListView>

class VantoLogEntryModel;

// The version-and-logs panel's log: one painted row per entry of a VantoLogEntryModel, the
// time of day, the level in its colour and the category in columns of fixed widths, then the
// message, wrapped, in the rest of the row. It is as tall as its rows and never scrolls
// itself: the panel around it does. The message under the pointer can be selected.
class VantoLogListView : public QListView {
    Q_OBJECT
public:
    explicit VantoLogListView(VantoLogEntryModel *model, QWidget *parent = nullptr);

    // The height of a row laid out `width` wide, the gap under it left out.
    int rowHeight(const QModelIndex &index, int width) const;
    // Where a row of `rowRect` shows its message.
    QRect messageRect(const QModelIndex &index, const QRect &rowRect) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectableUnderPointer(const QModelIndex &index);
    void relayout();

    QPersistentModelIndex m_selectable;
    mutable int m_measuredWidth = -1;
    mutable QList<int> m_rowHeights;
};
