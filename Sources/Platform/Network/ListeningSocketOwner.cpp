#include "Platform/Network/ListeningSocketOwner.h"

#include <QByteArrayList>
#include <QFile>

#include <arpa/inet.h>
#include <unistd.h>

namespace Platform {
namespace {

constexpr QByteArrayView listenState = "0A";

// The kernel prints each 32-bit word of an address as the hexadecimal of its bytes in
// network order, read as a number of this machine.
QByteArray word(quint32 hostOrder) { return QByteArray::number(htonl(hostOrder), 16).rightJustified(8, '0').toUpper(); }

// Reads to the end: /proc files report no size.
QByteArray readProcTable(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ListenerOwner loopbackListenerOwner(quint16 port)
{
    const QByteArray any4 = word(INADDR_ANY);
    const QByteArray loopback4 = word(INADDR_LOOPBACK);
    const QByteArray zero = word(0);
    const QList<std::pair<const char *, QByteArrayList>> tables{
        {"/proc/net/tcp", {loopback4, any4}},
        // "::" (dual-stack unless IPV6_V6ONLY, which the table does not show) and ::ffff:127.0.0.1.
        {"/proc/net/tcp6", {zero + zero + zero + zero, zero + zero + word(0xFFFF) + loopback4}},
    };
    const QByteArray wantedPort = QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    const QByteArray me = QByteArray::number(::geteuid());

    bool found = false;
    for (const auto &[path, addresses] : tables) {
        const QByteArrayList lines = readProcTable(path).split('\n');
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ..."
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArrayList fields = lines[i].simplified().split(' ');
            if (fields.size() < 8 || fields[3] != listenState)
                continue;
            const QByteArrayList local = fields[1].split(':');
            if (local.size() != 2 || local[1].toUpper() != wantedPort || !addresses.contains(local[0].toUpper()))
                continue;
            if (fields[7] != me)
                return ListenerOwner::otherUser;
            found = true;
        }
    }
    return found ? ListenerOwner::currentUser : ListenerOwner::none;
}

} // namespace Platform
