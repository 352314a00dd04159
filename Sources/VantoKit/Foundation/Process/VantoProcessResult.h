#pragma once

#include <QByteArray>
#include <QString>

// What one finished run of an external tool gave back. (The byte buffers cannot be named
// stdout/stderr: those are macros of the C library.)
struct VantoProcessResult {
    qint32 exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;

    // Decoded as UTF-8 with invalid sequences replaced; never fails.
    QString stdoutString() const { return QString::fromUtf8(standardOutput); }
    QString stderrString() const { return QString::fromUtf8(standardError); }
};
