#pragma once

#include <QWidget>

// A transient message in a dark capsule with a soft shadow: a green check, or for an error a
// warning triangle in the warning colour, then the text. Its owner decides when it shows and
// for how long.
class VantoToastBanner : public QWidget {
    Q_OBJECT
public:
    VantoToastBanner(const QString &message, bool isError, QWidget *parent = nullptr);

    bool isError() const { return m_isError; }

    // The message without the sign it may open with ("✓ ", "⚠ ", "✕ "), for a view whose own
    // icon already shows the outcome: the sign is then shown once.
    static QString withoutLeadingSign(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isError;
};
