#pragma once

#include <QString>

// How a suite command travelled.
class VantoSuiteCommandTransport {
public:
    enum class Kind : quint8 {
        cli,                    // the sibling's tool ran; binaryName() is its file name
        liveDaemonSilentIPC,    // the envelope was handed to the running sibling
        guiLaunch,              // the envelope was written and the sibling is being started
        unavailable,            // nothing could be delivered
    };

    static VantoSuiteCommandTransport cli(const QString &binaryName) { return {Kind::cli, binaryName}; }
    static VantoSuiteCommandTransport liveDaemonSilentIPC() { return {Kind::liveDaemonSilentIPC, {}}; }
    static VantoSuiteCommandTransport guiLaunch() { return {Kind::guiLaunch, {}}; }
    static VantoSuiteCommandTransport unavailable() { return {Kind::unavailable, {}}; }

    Kind kind() const { return m_kind; }
    QString binaryName() const { return m_binaryName; }
    friend bool operator==(const VantoSuiteCommandTransport &, const VantoSuiteCommandTransport &) = default;

private:
    VantoSuiteCommandTransport(Kind kind, QString binaryName) : m_kind(kind), m_binaryName(std::move(binaryName)) {}

    Kind m_kind;
    QString m_binaryName;
};

// The outcome of one suite command; commands never throw. (The output fields cannot be named
// stdout/stderr: those are macros of the C library.)
struct VantoSuiteCommandResult {
    // The command reached its target (for a tool run: exit code 0).
    bool succeeded = false;
    // The tool's exit status, or a fixed code: -1 (not started or timed out), 1 (envelope not
    // delivered), 2 (refused process identifier), 127 (no tool).
    qint32 exitCode = 0;
    // Trimmed of white space at both ends.
    QString standardOutput;
    // Trimmed likewise, or a fixed English explanation.
    QString standardError;
    VantoSuiteCommandTransport transport = VantoSuiteCommandTransport::unavailable();
    // One line for the user, in the current language.
    QString summary;

    friend bool operator==(const VantoSuiteCommandResult &, const VantoSuiteCommandResult &) = default;
};
