#pragma once

namespace talevar::platform {

// Calls into the operating system that Qt does not wrap. Each platform has one source file
// (platform_unix.cpp, platform_windows.cpp); nothing else in the code calls the OS directly.

// Whether standard output is an interactive terminal (prompts and colours only then).
bool stdoutIsTerminal();

// Milliseconds since the operating system created this process, so that a start-up figure
// includes loading the shared libraries and static set-up before main(). Negative when the
// platform cannot tell. On Linux the creation time has the kernel's clock-tick resolution
// (usually 10 ms).
double msecsSinceProcessStart();

// Stop requests for a console program: Ctrl+C or a termination request from the system (SIGINT
// and SIGTERM on Unix; Ctrl+C, Ctrl+Break, closing the console, log-off and shut-down on
// Windows). They are taken as ordinary calls, not handlers.
enum class StopRequest { Interrupt, Terminate, Woken };

// Holds stop requests back until waitForStopRequest() takes them, and keeps a peer that hangs up
// from ending the process. Call at the start of main, before any thread starts, so that every
// thread inherits it.
void holdStopRequests();

// Blocks until a stop request arrives, or until wakeStopWait() is called from another thread
// (StopRequest::Woken).
StopRequest waitForStopRequest();

// Ends a waitForStopRequest() running in another thread.
void wakeStopWait();

} // namespace talevar::platform
