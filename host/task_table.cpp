/*
 * Keeps a table of child processes and one thread that notices when they end. Add stores a task
 * and wakes the thread, which sleeps in poll on a pidfd for each running task and on an eventfd
 * for news. When a child ends, the thread calls Reap to store its result and then signals ended_,
 * on which Wait sleeps. Stop sends signals and uses Wait to see their effect. mutex_ guards the
 * tasks, the next id and the stopping flag.
 */
#include "task_table.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "host_error.h"

namespace cartivo::host {

namespace {

// Called through syscall: the C library's header for these lacks C linkage in some releases.
int OpenPidFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int SendSignal(int pidFd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0));
}

// Starts at the beginning wherever the file offset stands. A read error ends the text like the end
// of the file, with what was read so far.
std::string ReadAll(int fd) {
    std::string text;
    if (lseek(fd, 0, SEEK_SET) < 0)
        return text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, count);
    return text;
}

}  // namespace

TaskTable::TaskTable() : wakeUp_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!wakeUp_.valid())
        ThrowFromErrno(errno, "Cannot watch programs:", "eventfd");
    // Started last, since the loop uses the eventfd and the other members at once.
    watcher_ = std::thread([this] { WatchLoop(); });
}

TaskTable::~TaskTable() {
    {
        std::lock_guard lock(mutex_);
        // Set before the wake-up, so the loop sees it on its next round. Children still running
        // are neither signalled nor waited for.
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeUp_.get(), &one, sizeof one);
    watcher_.join();
}

int TaskTable::Add(pid_t pid, UniqueFd errorOutput, std::function<void()> onEnd) {
    // A child that has already ended can still be opened here, because its process number stays
    // reserved until Reap waits for it.
    UniqueFd pidFd(OpenPidFd(pid));
    if (!pidFd.valid())
        ThrowFromErrno(errno, "Cannot watch program", std::to_string(pid));
    int id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        Task& task = tasks_[id];
        task.pid = pid;
        task.pidFd = std::move(pidFd);
        task.errorOutput = std::move(errorOutput);
        task.onEnd = std::move(onEnd);
    }
    // The thread may be asleep with a list made before this task existed; the wake-up makes it
    // build a new one.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeUp_.get(), &one, sizeof one);
    return id;
}

// Runs on the watcher thread with mutex_ held, after poll reported the child's end, so waitpid has
// no long wait.
void TaskTable::Reap(Task& task) {
    int status = 0;
    while (waitpid(task.pid, &status, 0) < 0 && errno == EINTR) {
    }
    TaskEnd end;
    // Exit code 3 stays 3; an end by signal 9 gives 137.
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (task.errorOutput.valid())
        end.errorOutput = ReadAll(task.errorOutput.get());
    task.errorOutput.Reset();
    task.pidFd.Reset();
    task.end = std::move(end);
    // Called under mutex_, which is not recursive, so onEnd must not call this table's methods.
    if (task.onEnd)
        task.onEnd();
    task.onEnd = nullptr;
}

void TaskTable::WatchLoop() {
    while (true) {
        std::vector<pollfd> watched;
        std::vector<int> ids;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            // The eventfd takes place 0, so the task in watched[i] has its id in ids[i - 1].
            watched.push_back({wakeUp_.get(), POLLIN, 0});
            for (auto& [id, task] : tasks_) {
                if (task.end)
                    continue;
                watched.push_back({task.pidFd.get(), POLLIN, 0});
                ids.push_back(id);
            }
        }
        // Sleeps without the lock, so that Add, Wait and Stop can go on. The descriptors stay open
        // meanwhile, as only Reap, on this same thread, closes them.
        if (poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents & POLLIN) {
            // Reading sets the counter back to zero; otherwise poll would return at once on every
            // round.
            std::uint64_t count = 0;
            [[maybe_unused]] auto got = ::read(wakeUp_.get(), &count, sizeof count);
        }
        std::lock_guard lock(mutex_);
        bool anyEnded = false;
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            auto it = tasks_.find(ids[i - 1]);
            if (it == tasks_.end() || it->second.end)
                continue;
            Reap(it->second);
            anyEnded = true;
        }
        if (anyEnded)
            ended_.notify_all();
    }
}

std::optional<TaskEnd> TaskTable::Wait(int task, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    auto it = tasks_.find(task);
    if (it == tasks_.end()) {
        throw HostError(HostErrorNumber::BadFileName, "No such task: " + std::to_string(task));
    }
    // The iterator outlives the unlocked wait because adding to a std::map leaves it valid. The
    // result is empty when the limit passes first, and a copy otherwise, so a second Wait gives
    // the same end.
    ended_.wait_for(lock, limit, [&] { return it->second.end.has_value(); });
    return it->second.end;
}

// Does nothing for an unknown or ended task. The lock is dropped before each Wait, which takes it
// itself.
void TaskTable::Stop(int task) {
    {
        std::lock_guard lock(mutex_);
        auto it = tasks_.find(task);
        if (it == tasks_.end() || it->second.end)
            return;
        // Signals go through the pidfd so a reused process number is never hit.
        SendSignal(it->second.pidFd.get(), SIGTERM);
    }
    if (Wait(task, std::chrono::seconds(2)))
        return;
    {
        std::lock_guard lock(mutex_);
        auto it = tasks_.find(task);
        // The task may have ended since the first wait ran out, and its pidfd would then be
        // closed.
        if (it != tasks_.end() && !it->second.end) {
            SendSignal(it->second.pidFd.get(), SIGKILL);
        }
    }
    Wait(task, std::chrono::seconds(10));
}

std::size_t TaskTable::RunningCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    // Ended tasks remain in the table, so its size would count too many.
    for (const auto& [id, task] : tasks_)
        count += task.end ? 0 : 1;
    return count;
}

}  // namespace cartivo::host
