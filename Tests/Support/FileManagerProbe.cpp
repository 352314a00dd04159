/*
 * Starts the probe program, waits for its "ready" line and then reads its output one line per
 * request.
 */
#include "Support/FileManagerProbe.h"

#include "Support/Programs.h"

#include <QUrl>

FileManagerProbe::FileManagerProbe()
{
    m_process.start(TestPrograms::path(QStringLiteral("filemanager-probe")), {QStringLiteral("20000")});
    // The ready line is consumed here, or nextRequest() would return it as the first request.
    m_ready = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "ready";
}

FileManagerProbe::~FileManagerProbe()
{
    m_process.kill();
    m_process.waitForFinished();
}

QString FileManagerProbe::nextRequest()
{
    // New bytes may hold just part of a line, so waiting goes on until a whole one is buffered.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    return QString::fromUtf8(m_process.readLine().trimmed());
}

bool FileManagerProbe::hearsWithin(int milliseconds)
{
    // A line already buffered announces itself no more, so it is looked for before waiting.
    return m_process.canReadLine() || m_process.waitForReadyRead(milliseconds);
}

QString FileManagerProbe::request(const QString &method, const QString &path)
{
    return method + QLatin1Char(' ') + QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}
