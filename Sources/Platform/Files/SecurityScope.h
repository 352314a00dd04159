#pragma once

#include <QString>

// Scoped access to a file or folder the user chose. Linux confines no program to the folders
// it was shown, so access is always there: starting succeeds and stopping has nothing to end.
// The functions are virtual so tests can watch what is started and stopped.
namespace Platform {

class SecurityScope {
public:
    virtual ~SecurityScope() = default;

    virtual bool startAccessing(const QString &path);
    virtual void stopAccessing(const QString &path);

    static SecurityScope &system();
};

} // namespace Platform
