// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cartivo::host {

// "No style" in the Windows calling convention means a minimized window with the focus.
enum class WindowStyle { Minimized = 0, Normal = 1 };

enum class ErrorOutput { Inherit, Capture };

// Whether the caller will wait for a task's end. A detached task is forgotten as soon as it
// ends; an awaited one is kept until WaitForTask has given its end.
enum class TaskFollowUp { Detached, Awaited };

struct TaskEnd {
    // 128 plus the signal's number for a program ended by a signal. For a DOS program, the
    // program's own exit code when DOSBox ended well, DOSBox's end otherwise.
    int exitCode = 0;
    int signal = 0;  // the signal that ended it; 0 when it exited
    // Filled for tasks started with ErrorOutput::Capture; for a DOS program, the last few KiB
    // of what DOSBox wrote on its standard output and error.
    std::string errorOutput;
};

// Programs as the launcher starts them: native ones, and DOS ones in the platform's emulator
// of DOS. Every failure throws HostError.
class Programs {
public:
    virtual ~Programs() = default;

    // Starts without waiting; the working folder is the current directory. Returns a task id.
    virtual int StartProgram(const std::string& commandLine, WindowStyle style, ErrorOutput errors,
                             TaskFollowUp followUp) = 0;
    // The end of an awaited task, after which it is forgotten; nothing when it still runs after
    // the limit.
    virtual std::optional<TaskEnd> WaitForTask(int task, std::chrono::milliseconds limit) = 0;
    // Ends the task, forcing it when asked is not enough, and gives its end; it is then
    // forgotten.
    virtual TaskEnd StopTask(int task) = 0;
    // Tasks the host still keeps: running ones, and awaited ones whose end was not yet taken.
    virtual std::size_t TaskCount() const = 0;

    // The texts about programs that the host watches (DOSBox, not the programs it runs) and
    // that failed after their start returned, since the last call, oldest first; only the
    // latest few are kept.
    virtual std::vector<std::string> TakeTaskFailures() = 0;
    // Called on a thread of the host's own each time a watched program has failed, so that
    // nobody needs to ask from time to time; it only passes the news on, for TakeTaskFailures
    // on the caller's own thread. It replaces the one before; once an empty one is given, no
    // call of the one before is under way or to come.
    virtual void NotifyTaskFailures(std::function<void()> notice) = 0;

    // Whether the program at the path runs as a DOS program; false for a native program and
    // for a file that is no program at all.
    virtual bool IsDosProgram(const std::string& programPath) const = 0;
};

}  // namespace cartivo::host
