#pragma once

#include "VantoKit/Chrome/VantoUnifiedTitlebarMetrics.h"

#include <QString>

class QMainWindow;
class QWidget;
class VantoInitialFocusSink;

// The kit's empty toolbar that marks a window's unified header band.
inline const QString vantoUnifiedTitlebarToolbarIdentifier = QStringLiteral("com.tavenmoor.unifiedTitlebar");

// Gives a main window the unified titlebar: no system frame, its content running up to the
// top edge, the kit's three window buttons over the top-leading corner (centred in the
// 52-px band while the kit toolbar is there, else in a 28-px band, hidden in full screen),
// moved from its header bars and resized from its edges. `unifiedHeader` adds the kit
// toolbar (replacing any other toolbar), `fullHeightSidebar` removes only the kit's own.
// Installs the focus sink. Configuring again with the same mode changes nothing.
void vantoConfigureUnifiedTitlebar(QMainWindow *window, VantoUnifiedTitlebarMode mode);

// The window's one focus sink, made when it has none.
VantoInitialFocusSink *vantoInstallInitialFocusSinkIfNeeded(QWidget *window);

// Where the window's buttons are, in the window's top-left coordinates; a hidden or
// zero-size button is skipped, and the fallbacks stand in when none is measured.
VantoUnifiedTitlebarMetrics vantoMeasureTitlebarMetrics(const QWidget *window, double fullscreenLeading, double gap);
