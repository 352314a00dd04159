#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QMenu>

class CloneStudioViewModel;

// Everything that can be done to one clone, from its card's right click: run control, Dock and
// file manager, copies and the automation link, backup, cleaning and deletion. Each item's
// "symbol" property names its symbol.
class CloneRowContextMenu : public QMenu {
    Q_OBJECT
public:
    CloneRowContextMenu(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *parent = nullptr);
};
