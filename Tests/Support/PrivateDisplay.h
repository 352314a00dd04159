#pragma once

#include <QByteArray>
#include <QProcess>

// A private X server (Xvfb) for the test's lifetime: DISPLAY names it while the object lives,
// and is put back afterwards. Programs the test starts meanwhile inherit it.
//
//     PrivateDisplay display;
//     if (!display.isAvailable())
//         GTEST_SKIP() << "Xvfb is not installed";
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // False when Xvfb is missing or did not come up.
    bool isAvailable() const { return !m_display.isEmpty(); }
    // ":<n>".
    QByteArray name() const { return m_display; }

private:
    QProcess m_server;
    QByteArray m_display;
    QByteArray m_savedDisplay;
};
