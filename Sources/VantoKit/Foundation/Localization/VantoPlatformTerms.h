#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

// Words for what this build uses where macOS has its own service, written once in English and
// Turkish so every text that names one uses the same phrase and a language pack translates it
// once.
namespace VantoPlatformTerms {

// The platform word that identifications sent to peers end with ("Parvel/1.0.5 Linux").
QString platformName();
// Where secrets are kept: the Secret Service ("desktop keyring").
QString keyring(VantoLanguage language);
// Said where macOS reports a code signature: nothing here is signed, and nothing asks for it.
QString notCodeSigned(VantoLanguage language);
// The file system's copy that shares the blocks of its source until either is written
// (a reflink), where macOS clones on APFS.
QString copyOnWriteClone(VantoLanguage language);
// A program started once more beside its running copies, where macOS "opens a new instance".
QString newInstance(VantoLanguage language);
// What shows web apps: Qt's web engine, where macOS has WebKit.
QString webEngine(VantoLanguage language);

} // namespace VantoPlatformTerms
