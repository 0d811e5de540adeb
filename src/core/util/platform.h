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

} // namespace talevar::platform
