#pragma once

#include "Platform/Processes/ApplicationEvents.h"

// Application starts and ends that the test announces.
class FakeApplicationEvents : public Platform::ApplicationEvents {
public:
    void start() override { started = true; }
    void launch(qint32 pid = 4242) { emit applicationLaunched(pid); }
    void terminate(qint32 pid = 4242) { emit applicationTerminated(pid); }

    bool started = false;
};
