#pragma once

#include "VantoKit/Chrome/VantoSpinner.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QList>
#include <QShowEvent>
#include <QWidget>

// Every turning spinner in `widget` (or it itself) starts its turn again, at its first frame,
// as one does when shown: a picture taken at once shows the same frame on every run. Told
// hidden and shown rather than hidden and shown, so no layout changes.
inline void holdSpinners(QWidget *widget)
{
    QList<VantoSpinner *> spinners = widget->findChildren<VantoSpinner *>();
    if (auto *spinner = qobject_cast<VantoSpinner *>(widget))
        spinners.append(spinner);
    for (VantoSpinner *spinner : spinners) {
        if (!spinner->isSpinning())
            continue;
        QHideEvent hidden;
        QCoreApplication::sendEvent(spinner, &hidden);
        QShowEvent shown;
        QCoreApplication::sendEvent(spinner, &shown);
    }
}
