#pragma once

#include <QString>
#include <QStringList>

// The desktop's choice of default applications per content type (URL schemes are the types
// "x-scheme-handler/<scheme>"): the [Default Applications] groups of the mimeapps.list files
// that the freedesktop MIME applications rules name, read in their order.
namespace Platform::MimeApps {

// The files looked at, most important first: per desktop and plain, in the configuration
// folders, then in the applications folders of the data folders.
QStringList lookupFiles();
// The desktop entry names given as the type's default in the first file that gives any.
QStringList defaultHandlers(const QString &mimeType);
// Names `desktopFileName` as the type's default in the user's own list, unless some list
// already gives a default for it. True when it was written.
bool setDefaultHandlerIfUnset(const QString &mimeType, const QString &desktopFileName);

} // namespace Platform::MimeApps
