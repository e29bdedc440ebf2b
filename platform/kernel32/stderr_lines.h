// A host library's lines on standard error taken to the debugger output.
#pragma once

#include <cstddef>

// Not the platform's: while one lives, what is printed on the C runtime's standard error stream
// (by a host library that writes its lines with fprintf and has no hook for them) is held, and
// goes to the debugger output when it ends. One lives at a time across threads.
class PlatformStderrToDebugOutput {
public:
    PlatformStderrToDebugOutput();
    ~PlatformStderrToDebugOutput();
    PlatformStderrToDebugOutput(const PlatformStderrToDebugOutput &) = delete;
    PlatformStderrToDebugOutput &operator=(const PlatformStderrToDebugOutput &) = delete;

private:
    void *saved_ = nullptr;  // the stream standard error was
    void *held_ = nullptr;   // the memory stream standing in for it
    char *text_ = nullptr;
    size_t size_ = 0;
};
