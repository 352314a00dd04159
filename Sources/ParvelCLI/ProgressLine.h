#pragma once

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "Platform/Files/ByteProgress.h"

#include <QString>

#include <chrono>

namespace ParvelCLI {

// How far a long command's copy has come, on standard error: "<label>: 12.3 MB of 500 MB",
// one line redrawn in place and cleared when the line goes out of scope (also when the command
// fails). Shown only where standard error is a terminal and JSON was not asked for, so a pipe,
// a file or a script reading JSON gets exactly what the command prints otherwise.
class ProgressLine {
public:
    ProgressLine(const QString &label, bool json);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // For the engine's calls: the bytes only (steps are not shown), refusals in the tool's language.
    Platform::ByteProgress bytes();
    CloneBundleBuilder::Progress progress()
    {
        CloneBundleBuilder::Progress shown{{}, bytes()};
        shown.language = VantoLanguage::current();
        return shown;
    }

private:
    void show(quint64 done, quint64 total);

    const QString m_label;
    const bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_lastShown{};
};

} // namespace ParvelCLI
