#pragma once

// A thread that works for a window without being waited on by it (saves, reads, pictures on a
// worker) yields the processor to the window's thread: the scheduler otherwise lets a worker
// it just woke preempt the thread that woke it, and the window waited several milliseconds
// per action for work it did not need yet. Such a thread still gets its share of a processor;
// it only never takes one from a running thread on waking. Threads and helper processes it
// starts share that; an application it launches runs as usual (ApplicationLauncher sets the
// usual scheduling back in the child), and so do the threads of a pool whose priority is set.
namespace Platform {

// Marks the calling thread; once per thread, later calls cost nothing.
void yieldToInteractiveThreads();
// In a child about to run a program: the usual scheduling again. Async-signal-safe.
void restoreUsualScheduling();

} // namespace Platform
