#pragma once

#include <QList>
#include <QString>

// The catalogue of interface texts as scripts/texts finds them in the sources, and the packs
// that ship for them.
namespace TextCatalogue {

struct Text {
    QString en;
    QString tr;
    QString key;
    bool isTemplate = false;
    // Three words or more: no translation may leave it as it is.
    bool isSentence = false;

    // The name the text has in a pack's "strings" or "templates".
    QString packName() const { return key.isEmpty() ? en : key; }
};

// Runs `scripts/texts --json` once per process; fails the test when it cannot.
const QList<Text> &texts();
// Resources/Localizations of the source tree.
QString shippedPacksFolder();
// scripts/texts of the source tree.
QString script();

} // namespace TextCatalogue
