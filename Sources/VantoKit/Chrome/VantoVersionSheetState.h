/*
 * Keeps one flag as a Qt property, false from the start, written through setPresented and paired
 * with a signal that carries a bool.
 */
#pragma once

#include <QObject>

// Whether the version badge's sheet is up.
class VantoVersionSheetState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
public:
    using QObject::QObject;

    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);

signals:
    void isPresentedChanged(bool presented);

private:
    bool m_isPresented = false;
};
