#pragma once

// The Dock that shows pinned applications and reads the "persistent-apps" list of the
// "com.apple.dock" defaults domain when it starts. No such Dock runs on Linux: a process of
// this user whose name is "Dock" is taken for one, and without one a restart does nothing.
namespace Platform {

class Dock {
public:
    virtual ~Dock() = default;

    // Ends the running Dock so that, started again, it reads the new list. Returns once the
    // request has been sent; nothing happens when no Dock runs.
    virtual void restart() = 0;

    // The system's Dock, unless a test installed its own.
    static Dock &current();
    // Tests install a stand-in; nullptr puts the system's back.
    static void setCurrent(Dock *dock);
};

} // namespace Platform
