/*
 * Builds the process errors and turns them into text. One text field holds either the tool name or
 * the standard error, so the kind decides how it is read. The text from what() is the English form
 * of localizedDescription.
 */
#include "VantoKit/Foundation/Process/VantoProcessError.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <cstring>

VantoProcessError::VantoProcessError(Kind kind, QString text, qint32 code)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_code(code)
{
}

VantoProcessError VantoProcessError::binaryNotFound(const QString &name) { return {Kind::binaryNotFound, name, 0}; }
VantoProcessError VantoProcessError::nonZeroExit(qint32 code, const QString &standardError) { return {Kind::nonZeroExit, standardError, code}; }
VantoProcessError VantoProcessError::cancelled() { return {Kind::cancelled, QString(), 0}; }

QString VantoProcessError::localizedDescription(VantoLanguage language) const
{
    switch (m_kind) {
    case Kind::binaryNotFound:
        return vantoText(QStringLiteral("Required executable '") + m_text + QStringLiteral("' was not found."),
                         QStringLiteral("Gerekli '") + m_text + QStringLiteral("' aracı bulunamadı."), language);
    case Kind::nonZeroExit: {
        // The tool's own words, in every language.
        const QString trimmed = m_text.trimmed();
        // Output of nothing but whitespace counts as empty: code 2 with a lone newline gives
        // "Process exited with code 2.", while " bad flag" followed by a newline gives "bad flag".
        return trimmed.isEmpty() ? QStringLiteral("Process exited with code %1.").arg(m_code) : trimmed;
    }
    case Kind::cancelled:
        return vantoText(QStringLiteral("Operation cancelled."), QStringLiteral("İşlem iptal edildi."), language);
    }
    return {};
}

const char *VantoProcessError::what() const noexcept
{
    // The bytes live in a member because the returned pointer must outlast this call; the next
    // what() on the same object replaces them.
    m_what = localizedDescription(VantoLanguage(VantoLanguage::en)).toUtf8();
    return m_what.constData();
}

// The two-argument arg() fills both places in one pass, so a "%2" inside the executable's path is
// not taken for a placeholder.
VantoProcessLaunchError::VantoProcessLaunchError(const QString &executable, int errorNumber)
    : std::runtime_error(QStringLiteral("Could not start %1: %2")
                             .arg(executable, QString::fromLocal8Bit(std::strerror(errorNumber)))
                             .toStdString())
    , m_errorNumber(errorNumber)
{
}
