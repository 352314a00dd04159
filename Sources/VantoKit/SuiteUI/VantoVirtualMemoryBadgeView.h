#pragma once

#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Suite/VantoSuiteApp.h"
#include "VantoKit/Suite/VantoVirtualMemorySummary.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

// The memory tool's virtual memory in one coloured capsule for a header: a dot, a symbol and
// "VM: <badge text>" (or "VM ON"). A click calls `onTap`, or without it brings the memory
// tool up.
class VantoVirtualMemoryHeaderPill : public QAbstractButton {
    Q_OBJECT
public:
    VantoVirtualMemoryHeaderPill(const VantoVirtualMemorySummary &summary, VantoLanguage language,
                                 std::function<void()> onTap, QWidget *parent = nullptr);

    // Critical pressure: danger; an active pool or disk: violet; warning pressure: warning;
    // else cyan.
    static QColor pillColor(const VantoVirtualMemorySummary &summary);
    const QColor &color() const { return m_color; }
    const QString &symbolName() const { return m_symbolName; }
    const QString &title() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QString m_symbolName;
    QString m_title;
};

// The machine's memory in one glass card: a header of badges with the memory tool's actions,
// gauges of physical and virtual memory, and pills for swap, disk pools, virtual disks and RAM
// disks with the frozen applications. The offload and thaw buttons run their commands in the
// background and report through `onFeedback` (called though the card is gone by then); the
// disk lab button leaves an envelope and reports nothing.
class VantoVirtualMemoryGaugeCard : public VantoGlassCard {
    Q_OBJECT
public:
    using Feedback = std::function<void(const QString &)>;

    VantoVirtualMemoryGaugeCard(const VantoVirtualMemorySummary &summary, VantoLanguage language,
                                const QColor &accentColor, VantoSuiteApp sourceApp, Feedback onFeedback,
                                QWidget *parent = nullptr);

    // Critical pressure: danger; an active pool or disk: violet; swap in use: cyan; else success.
    static QColor statusColor(const VantoVirtualMemorySummary &summary);
    // Whole percent, rounded half away from zero.
    static qint64 roundedPercent(double percent);
    // Whether the header shows its badges and actions in one row (else one above the other).
    bool headerIsRow() const;
};
