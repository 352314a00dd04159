/*
 * Checks that only http and https addresses with a host are passed on, using a scoped handler that
 * records each URL in place of the desktop.
 */
#include "Platform/Desktop/UrlOpener.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UrlOpener, OnlyWebAddressesReachTheDesktop)
{
    QList<QUrl> opened;
    Platform::UrlOpener::ScopedHandler recorder([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    const struct {
        QString address;
        bool opens;
    } cases[] = {
        {u"https://portal.example/device?code=AB-CD"_s, true},
        {u"HTTP://127.0.0.1:9/portal"_s, true},
        {u"file:///etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"mailto:someone@example.com"_s, false},
        {u"x-custom-handler://run?cmd=rm"_s, false},
        {u"http:///no-host"_s, false},
        {u""_s, false},
    };
    for (const auto &[address, opens] : cases) {
        opened.clear();
        EXPECT_EQ(Platform::UrlOpener::open(QUrl(address)), opens) << address.toStdString();
        EXPECT_EQ(opened.size(), opens ? 1 : 0) << address.toStdString();
    }
}
