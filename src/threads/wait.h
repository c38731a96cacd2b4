// The project's own waits: pauses that a stop request ends at once, and the
// pump hook that keeps the window responsive while its thread waits. Besides
// Pause, every wait of a Thread object and of the pool's Close, WaitTaskDone
// and WaitResumed ends at once on a thread asked to stop (Thread::Terminate).
#pragma once

#include <cstdint>
#include <functional>

namespace ferrowick::threads {

// Sleeps `ms` milliseconds (0 or less: only looks at the stop request).
// Returns false at once, and on every later call, when the calling thread is
// a Thread object's thread that has been asked to stop (Thread::Terminate);
// the routine should then end without another step. True otherwise.
//   while (Pause(100)) { ...poll... }   // ends soon after Terminate
bool Pause(int ms);

// True when the calling thread has been asked to stop.
bool StopRequested();

// Processes pending window events when called on the window's thread, and
// does nothing on any other thread. A no-op until SetPumpHook installs one.
void Pump();

// Installs the routine Pump runs; the window installs one that checks the
// calling thread itself. An empty function restores the no-op.
void SetPumpHook(std::function<void()> hook);

// Milliseconds of a monotonic clock, for measuring time-outs.
int64_t NowMs();

}  // namespace ferrowick::threads
