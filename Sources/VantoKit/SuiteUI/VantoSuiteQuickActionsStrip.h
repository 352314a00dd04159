#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Suite/DravonLiveStatus.h"
#include "VantoKit/Suite/VantoSuiteApp.h"
#include "VantoKit/Suite/VantoVirtualMemorySummary.h"

#include <QWidget>

#include <functional>
#include <optional>

// One row of chips that command the memory tool, the process killer and the pulse monitor,
// each group shown when its sibling is available (its tool or its bundle is found) and is not
// the host itself; it scrolls sideways without indicators. The studio bar carries a title and
// a tinted ground; the compact row drops three chips. The host makes it again when its values
// change; every outcome reaches the host as one line of text through `onFeedback`. With no
// group to show it draws nothing and asks for no room.
class VantoSuiteQuickActionsStrip : public QWidget {
    Q_OBJECT
public:
    using Feedback = std::function<void(const QString &)>;

    VantoSuiteQuickActionsStrip(VantoSuiteApp currentApp, const std::optional<VantoVirtualMemorySummary> &vmSummary,
                                const std::optional<DravonLiveStatus> &killStatus, VantoLanguage language, bool compact,
                                Feedback onFeedback, QWidget *parent = nullptr);

    bool isEmpty() const { return m_content == nullptr; }

    // The chips' tints: the memory tool's violet, the process killer's pink, the pulse cyan.
    static QColor memoryViolet();
    static QColor killerPink();
    static QColor pulseCyan();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content = nullptr;
    bool m_compact;
};
