#include "Support/TestFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdlib>

#include <unistd.h>

namespace {

// What names the test: its program (by name, not by the build folder it lies in), its
// arguments (ctest runs one test per process, named in them) and whether it runs on an X
// server of its own (the same test runs on both, side by side).
QByteArray testIdentity()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    QList<QByteArray> arguments = file.open(QIODevice::ReadOnly) ? file.readAll().split('\0') : QList<QByteArray>();
    if (!arguments.isEmpty())
        arguments.first() = QFileInfo(QFile::decodeName(arguments.first())).fileName().toUtf8();
    arguments.append(qgetenv("PARVEL_TEST_XVFB"));
    return arguments.join('\0');
}

// The fixed name of the next folder of this kind the process makes: a digest of the test, the
// kind and how many of that kind came before. Short, so a path under it is no longer than one
// QTemporaryDir makes (a view may shorten a long one).
QString fixedName(const QString &kind)
{
    static QHash<QString, int> made;
    const QByteArray key = testIdentity() + '\0' + kind.toUtf8() + '\0' + QByteArray::number(made[kind]++);
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(8));
}

QString randomFolder(const QString &kind)
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/parvel-test-") + kind + QStringLiteral("-XXXXXX"));
    return ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
}

} // namespace

TestFolder::TestFolder(const QString &kind) : m_owner(::getpid())
{
    const QString fixedRoot = qEnvironmentVariable("PARVEL_TEST_FIXED_FOLDERS");
    if (!fixedRoot.isEmpty()) {
        const QString fixed = QDir(fixedRoot).filePath(fixedName(kind));
        // mkdir, not mkpath: a folder already there is another's. Private, as mkdtemp makes it.
        if (QDir().mkdir(fixed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            m_path = fixed;
    }
    if (m_path.isEmpty())
        m_path = randomFolder(kind);
}

TestFolder::~TestFolder()
{
    if (!m_path.isEmpty() && ::getpid() == m_owner)
        QDir(m_path).removeRecursively();
}
