/*
 * Holds the main window's short-lived state as Qt properties, so views can bind to it and follow
 * the change signals. The getters read the members directly and the setters go through
 * vantoAssign. The fields are independent of each other: the form's name, colour and chosen clones
 * stay as they are when the form is shown or hidden.
 */
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

// What the main window keeps of its own while it lives: the drop hover and the new-group
// form of the groups pane. Nothing here is saved.
class MainCloneUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDropTargeted READ isDropTargeted WRITE setDropTargeted NOTIFY isDropTargetedChanged)
    Q_PROPERTY(QString newGroupName READ newGroupName WRITE setNewGroupName NOTIFY newGroupNameChanged)
    Q_PROPERTY(QString newGroupColorHex READ newGroupColorHex WRITE setNewGroupColorHex NOTIFY newGroupColorHexChanged)
    Q_PROPERTY(QSet<QUuid> selectedGroupCloneIDs READ selectedGroupCloneIDs WRITE setSelectedGroupCloneIDs NOTIFY selectedGroupCloneIDsChanged)
    Q_PROPERTY(bool showNewGroupForm READ showNewGroupForm WRITE setShowNewGroupForm NOTIFY showNewGroupFormChanged)

public:
    explicit MainCloneUIState(QObject *parent = nullptr) : QObject(parent) {}

    bool isDropTargeted() const { return m_isDropTargeted; }
    void setDropTargeted(bool targeted);
    // Returns a reference to the member, not a copy: a caller that needs the old text after
    // setNewGroupName() has to copy it first.
    const QString &newGroupName() const { return m_newGroupName; }
    void setNewGroupName(const QString &name);
    const QString &newGroupColorHex() const { return m_newGroupColorHex; }
    void setNewGroupColorHex(const QString &hex);
    // A set, so a clone counts once however often it is added, and the order of selection is not
    // kept.
    const QSet<QUuid> &selectedGroupCloneIDs() const { return m_selectedGroupCloneIDs; }
    void setSelectedGroupCloneIDs(const QSet<QUuid> &ids);
    bool showNewGroupForm() const { return m_showNewGroupForm; }
    void setShowNewGroupForm(bool show);

signals:
    void isDropTargetedChanged();
    void newGroupNameChanged();
    void newGroupColorHexChanged();
    void selectedGroupCloneIDsChanged();
    void showNewGroupFormChanged();

private:
    bool m_isDropTargeted = false;
    QString m_newGroupName;
    // The form starts with this colour already filled in, while the name and the selection start
    // empty.
    QString m_newGroupColorHex = QStringLiteral("#3B82F6");
    QSet<QUuid> m_selectedGroupCloneIDs;
    bool m_showNewGroupForm = false;
};
