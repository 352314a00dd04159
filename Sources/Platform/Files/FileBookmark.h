#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// Bookmarks of files and folders. The data names the item's path together with the device
// and inode it had, so a later resolution can tell whether the path still leads to the same
// item, and can find the item again after a rename inside its folder.
namespace Platform::FileBookmark {

// The item could not be looked at (it does not exist, or a folder on the way is closed).
class Error : public std::runtime_error {
public:
    Error(const QString &path, int errorNumber);
    int errorNumber() const { return m_errorNumber; }

private:
    int m_errorNumber;
};

struct Resolution {
    QString path;
    // The data no longer describes the item: it was renamed, or replaced by another item.
    bool isStale = false;
};

// Throws Error when the item cannot be looked at.
QByteArray create(const QString &path);
// Nothing when the data is no bookmark or the item cannot be found any more.
std::optional<Resolution> resolve(const QByteArray &data);

} // namespace Platform::FileBookmark
