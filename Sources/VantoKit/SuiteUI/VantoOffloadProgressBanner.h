#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Suite/KilnorOffloadLiveProgress.h"

#include <QColor>
#include <QWidget>

#include <functional>

// The memory tool's offload as the host last read it: state icon, step chip, phase title,
// byte counts, percentage and a cancel or close control over a progress bar, the detail line
// and, in the full form, the offload's four steps as pills. The host makes it again as new
// progress arrives; cancelling and dismissing are the host's affair.
class VantoOffloadProgressBanner : public QWidget {
    Q_OBJECT
public:
    VantoOffloadProgressBanner(const KilnorOffloadLiveProgress &progress, VantoLanguage language, bool compact,
                               std::function<void()> onCancel, std::function<void()> onDismiss,
                               QWidget *parent = nullptr);

    // Success once finished, else by the pressure word: danger, warning, or the memory violet.
    static QColor accentColor(const KilnorOffloadLiveProgress &progress);
    // fractionCompleted × 100, rounded half away from zero, held within the 64-bit range (not
    // a number: 0).
    static qint64 percentage(double fractionCompleted);

    const QColor &accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    qreal m_cornerRadius;
};
