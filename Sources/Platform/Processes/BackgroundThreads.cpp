#include "Platform/Processes/BackgroundThreads.h"

#include <sched.h>

namespace Platform {

void yieldToInteractiveThreads()
{
    thread_local bool marked = false;
    if (marked)
        return;
    marked = true;
    const sched_param none{};
    ::sched_setscheduler(0, SCHED_BATCH, &none);
}

void restoreUsualScheduling()
{
    // An unprivileged process may go back from batch to the usual policy.
    if (::sched_getscheduler(0) == SCHED_BATCH) {
        const sched_param none{};
        ::sched_setscheduler(0, SCHED_OTHER, &none);
    }
}

} // namespace Platform
