#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "host.h"
#include "unique_fd.h"

namespace cartivo::host {

// Watches the children that the host started: reaps each as soon as it ends, so none is left
// as a zombie, runs its clean-up, and lets a caller wait for one with a time limit.
class TaskTable {
public:
    TaskTable();
    ~TaskTable();
    TaskTable(const TaskTable&) = delete;
    TaskTable& operator=(const TaskTable&) = delete;

    // errorOutput, when valid, is a file that receives the child's standard error.
    int Add(pid_t pid, UniqueFd errorOutput, std::function<void()> onEnd);
    std::optional<TaskEnd> Wait(int task, std::chrono::milliseconds limit);
    // Asks the task to end, then forces it; returns once it has been reaped.
    void Stop(int task);
    std::size_t RunningCount() const;

private:
    struct Task {
        pid_t pid = -1;
        UniqueFd pidFd;
        UniqueFd errorOutput;
        std::function<void()> onEnd;
        std::optional<TaskEnd> end;
    };

    void WatchLoop();
    void Reap(Task& task);

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::map<int, Task> tasks_;
    int nextId_ = 1;
    UniqueFd wakeUp_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace cartivo::host
