#pragma once

#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <QWidget>

// A small capsule showing an application's version ("v1.4.2", or "v1.4.2 (100)" with the
// build) in the kit's glass look. It only draws; it has no action of its own. Its text is also
// in the dynamic property "vantoDisplayedTexts", as for every painted view of the kit.
class VantoVersionBadge : public QWidget {
    Q_OBJECT
public:
    explicit VantoVersionBadge(const VantoAppVersion &version, bool showBuild = false, QWidget *parent = nullptr);

    const VantoAppVersion &version() const { return m_version; }
    bool showBuild() const { return m_showBuild; }
    void setVersion(const VantoAppVersion &version, bool showBuild);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VantoAppVersion m_version;
    bool m_showBuild;
};
