#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

// What a program says when nothing on the desktop could open a folder it was asked to show.
QString vantoFolderNotOpenedText(const QString &folder, VantoLanguage language);
