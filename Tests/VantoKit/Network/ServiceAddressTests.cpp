/*
 * Tables of sample input pin down which hosts count as this machine and which addresses may be
 * opened. The first checks bare host text; the second checks whole URLs, where https passes with a
 * remote host and plain http passes just with a loopback one. A host that merely begins like a
 * loopback name or address is refused.
 */
#include "VantoKit/Foundation/Network/VantoServiceAddress.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ServiceAddress, OnlyThisMachineIsLoopback)
{
    const struct {
        QString host;
        bool loopback;
    } cases[] = {
        {u"127.0.0.1"_s, true},
        {u"127.255.3.9"_s, true},
        {u"::1"_s, true},
        {u"[::1]"_s, true},
        {u"0:0:0:0:0:0:0:1"_s, true},
        {u"localhost"_s, true},
        {u"LocalHost."_s, true},
        {u"127.attacker.example.com"_s, false},
        {u"127.0.0.1.nip.io"_s, false},
        {u"0x7f.0.0.1"_s, false},
        {u"0177.0.0.1"_s, false},
        {u"127.1"_s, false},
        {u"2130706433"_s, false},
        {u"127.0.0.256"_s, false},
        {u"127.0.0."_s, false},
        {u"127.0.0.1 "_s, false},
        {u"::ffff:127.0.0.1"_s, false},
        {u"[::ffff:127.0.0.1]"_s, false},
        {u"localhost.example.com"_s, false},
        {u"my-localhost"_s, false},
        {u"10.0.0.1"_s, false},
        {u""_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VantoServiceAddress::isLoopbackHost(c.host), c.loopback) << c.host.toStdString();
}

TEST(ServiceAddress, PlainHttpOnlyToThisMachine)
{
    const struct {
        QString address;
        bool allowed;
    } cases[] = {
        {u"https://portal.example/x"_s, true},
        {u"http://127.0.0.1:8080/x"_s, true},
        {u"http://localhost/x"_s, true},
        {u"http://[::1]:9/x"_s, true},
        {u"http://127.attacker.example.com/x"_s, false},
        {u"http://127.0.0.1.nip.io/x"_s, false},
        {u"http://[::ffff:127.0.0.1]/x"_s, false},
        {u"http://localhost.example.com/x"_s, false},
        {u"http://portal.example/x"_s, false},
        {u"https:///x"_s, false},
        {u"ftp://127.0.0.1/x"_s, false},
    };
    // StrictMode makes QUrl refuse a malformed address instead of repairing it first.
    for (const auto &c : cases)
        EXPECT_EQ(VantoServiceAddress::isSecureOrLocal(QUrl(c.address, QUrl::StrictMode)), c.allowed)
            << c.address.toStdString();
}
