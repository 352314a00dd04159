#pragma once

#include <QObject>

// The state of a credits view that draws itself again, in the new language, when the
// interface language changes: `languageRevision` counts the changes seen since it was made.
// Main thread.
class VantoLanguageAwareUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int languageRevision READ languageRevision NOTIFY languageRevisionChanged)
public:
    explicit VantoLanguageAwareUIState(QObject *parent = nullptr);

    int languageRevision() const { return m_languageRevision; }

signals:
    void languageRevisionChanged(int revision);

private:
    int m_languageRevision = 0;
};
