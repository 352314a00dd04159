#pragma once

#include "Platform/Desktop/UrlOpener.h"
#include "Support/CreditsTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/Screenshots.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

// The credits views' tests: a store over a scripted gateway, the browser recorded, and each
// view saved on the popover's dark ground.
namespace CreditsViewTesting {

using namespace CreditsTesting;

inline QString savePanel(QWidget *widget, const QString &name, int width = 324)
{
    // Parts a view added while shown appear once posted events have run.
    QCoreApplication::processEvents();
    widget->adjustSize();
    // Wrapped texts: as tall as the width needs.
    const int height = widget->heightForWidth(width);
    widget->resize(width, height > 0 ? height : widget->height());
    QImage image(widget->size() + QSize(28, 28), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(18, 21, 40));
    widget->render(&image, QPoint(14, 14), QRegion(), QWidget::DrawChildren);
    return Screenshots::save(image, QStringLiteral("VantoKitUI-Credits"), name);
}

inline QString labelText(const QWidget *root, const QString &name)
{
    const auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// The named child is there and not hidden below `root`.
inline bool shown(const QWidget *root, const QString &name)
{
    const auto *widget = root->findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(root);
}

struct CreditsView : CreditsAccountTest {
    // Signs the store in with this profile from the gateway.
    void signInWith(const QByteArray &profile)
    {
        ASSERT_TRUE(manager->saveToken(QStringLiteral("tok")));
        gateway.route("GET", QStringLiteral("/v1/me"), json(200, profile));
        // A view that came into view may have started one already.
        ASSERT_TRUE(waitUntil([&] { return !store->isRefreshing(); }));
        ASSERT_TRUE(finished(QFuture<void>(store->refresh())));
        ASSERT_TRUE(store->isSignedIn());
    }
};

} // namespace CreditsViewTesting
