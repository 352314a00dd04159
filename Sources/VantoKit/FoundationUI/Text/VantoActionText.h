#pragma once

#include <QString>

// Qt reads "&" in action, menu and button texts as a mnemonic marker. Titles pass through
// vantoActionText() so they show exactly as written ("Send Feedback & Ideas…").
QString vantoActionText(const QString &title);
// The title as shown: the inverse of vantoActionText().
QString vantoShownText(const QString &actionText);
