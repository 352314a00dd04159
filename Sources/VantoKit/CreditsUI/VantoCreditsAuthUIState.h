/*
 * Observable state kept apart from the widgets that show it. VantoCreditsAuthBlock holds one such
 * object by value and hands it out by reference from uiState(), so code outside the block can read
 * or change what is open. Each property has a getter, a setter and a signal that carries the new
 * value. The flags are independent of one another, so folding every section takes a setter call
 * for each flag.
 */
#pragma once

#include <QObject>
#include <QString>

// What the sign-in block has open, the typed connection code and whether the device code was
// copied. Main thread; signals only on change.
class VantoCreditsAuthUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showOtherOptions READ showOtherOptions WRITE setShowOtherOptions NOTIFY showOtherOptionsChanged)
    Q_PROPERTY(bool showManualToken READ showManualToken WRITE setShowManualToken NOTIFY showManualTokenChanged)
    Q_PROPERTY(QString manualTokenInput READ manualTokenInput WRITE setManualTokenInput NOTIFY manualTokenInputChanged)
    Q_PROPERTY(bool showReconnectOptions READ showReconnectOptions WRITE setShowReconnectOptions NOTIFY
                   showReconnectOptionsChanged)
    Q_PROPERTY(bool copiedCode READ copiedCode WRITE setCopiedCode NOTIFY copiedCodeChanged)
public:
    using QObject::QObject;

    bool showOtherOptions() const { return m_showOtherOptions; }
    bool showManualToken() const { return m_showManualToken; }
    QString manualTokenInput() const { return m_manualTokenInput; }
    bool showReconnectOptions() const { return m_showReconnectOptions; }
    bool copiedCode() const { return m_copiedCode; }

    void setShowOtherOptions(bool show);
    void setShowManualToken(bool show);
    void setManualTokenInput(const QString &input);
    void setShowReconnectOptions(bool show);
    void setCopiedCode(bool copied);

signals:
    void showOtherOptionsChanged(bool show);
    void showManualTokenChanged(bool show);
    void manualTokenInputChanged(const QString &input);
    void showReconnectOptionsChanged(bool show);
    void copiedCodeChanged(bool copied);

private:
    bool m_showOtherOptions = false;
    bool m_showManualToken = false;
    QString m_manualTokenInput;
    bool m_showReconnectOptions = false;
    // Not tied to a particular device code: it stays true until setCopiedCode(false) is called.
    bool m_copiedCode = false;
};
