// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "host/host_limits.h"
#include "host/posix/unique_fd.h"
#include "host/programs.h"

namespace cartivo::host {

// Watches the children that the host started: reaps each as soon as it ends, so none is left
// as a zombie, runs its clean-up, and lets a caller wait for one with a time limit.
class TaskTable {
public:
    TaskTable();
    ~TaskTable();
    TaskTable(const TaskTable&) = delete;
    TaskTable& operator=(const TaskTable&) = delete;

    // errorOutput, when valid, receives the child's standard error: a file, read whole at the
    // end, or the read end of a pipe, of which only the last kErrorTailBytes are kept, for a
    // program whose output has no bound. onEnd runs on the watcher thread once the child has
    // been reaped, with its end, before anyone waiting learns of it; what it changes in the
    // end is what a waiting caller gets (DOSBox's end carries the DOS program's exit code).
    // The program's name goes into the message when the child cannot be watched; the child
    // is then ended and its clean-up run before the error is thrown.
    int Add(pid_t pid, const std::string& program, UniqueFd errorOutput,
            std::function<void(TaskEnd&)> onEnd, TaskFollowUp followUp);
    // The task's end, after which an awaited task is forgotten; nothing when it still runs
    // after the limit. An id that names no task is a programming error (std::logic_error).
    std::optional<TaskEnd> Wait(int task, std::chrono::milliseconds limit);
    // Asks the task to end, then forces it; gives its end once it has been reaped, and
    // forgets it.
    TaskEnd Stop(int task);
    std::size_t RunningCount() const;
    // Tasks still known: running ones, and ended ones not yet waited for.
    std::size_t KnownCount() const;

    static constexpr std::size_t kErrorTailBytes = host::kErrorTailBytes;

private:
    struct Task {
        pid_t pid = -1;
        UniqueFd pidFd;
        UniqueFd errorOutput;
        UniqueFd errorPipe;
        std::string errorTail;
        std::function<void(TaskEnd&)> onEnd;
        TaskFollowUp followUp = TaskFollowUp::Detached;
        std::optional<TaskEnd> end;
    };

    void WatchLoop();
    TaskEnd Reap(Task& task);
    // Reads what the task's error pipe holds now, keeping the tail; closes it at its end.
    static void ReadErrorPipe(Task& task);
    std::map<int, Task>::iterator Find(int task);
    std::optional<TaskEnd> WaitFor(std::unique_lock<std::mutex>& lock, int task,
                                   std::chrono::milliseconds limit);

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::map<int, Task> tasks_;
    int nextId_ = 1;
    UniqueFd wakeUp_;
    bool stopping_ = false;
    std::once_flag watcherStarted_;
    std::thread watcher_;
};

}  // namespace cartivo::host
