#pragma once

#include <QString>

// The suite's shared per-user folder: $XDG_DATA_HOME/Tavenmoor/SuiteTelemetry. Envelopes,
// live-status files and live tiles lie inside it. Nothing creates it in advance.
QString vantoSuiteTelemetryDirectory();
