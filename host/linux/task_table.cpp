// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/task_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/linux/native_error.h"

namespace cartivo::host {

namespace {

// Called through syscall: the C library's header for these lacks C linkage in some releases.
int OpenPidFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int SendSignal(int pidFd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0));
}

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
    // A SIGCHLD ignored by whoever started us would let the kernel reap our children itself,
    // and every program's end would then read as a success.
    struct sigaction current {};
    if (sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        std::signal(SIGCHLD, SIG_DFL);
    if (!wakeUp_.valid())
        ThrowFromErrno(errno, "Cannot watch programs:", "eventfd");
}

TaskTable::~TaskTable() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeUp_.get(), &one, sizeof one);
    if (watcher_.joinable())
        watcher_.join();
}

int TaskTable::Add(pid_t pid, const std::string& program, UniqueFd errorOutput,
                   std::function<void(TaskEnd&)> onEnd, TaskFollowUp followUp) {
    // A child nobody watches would run on unseen and stay a zombie: it is ended here. The
    // error thrown reports it, so the clean-up is told of no failure of its own.
    auto endUnwatched = [&](int error) {
        ::kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (onEnd) {
            TaskEnd end;
            onEnd(end);
        }
        ThrowFromErrno(error, "Cannot watch the started program", program);
    };
    UniqueFd pidFd(OpenPidFd(pid));
    if (!pidFd.valid())
        endUnwatched(errno);
    // Started with the first task, not with the host: a thread costs a start that starts
    // nothing a millisecond.
    try {
        std::call_once(watcherStarted_,
                       [this] { watcher_ = std::thread([this] { WatchLoop(); }); });
    } catch (const std::system_error& error) {
        endUnwatched(error.code().value());
    }
    int id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        Task& task = tasks_[id];
        task.pid = pid;
        task.pidFd = std::move(pidFd);
        struct stat info {};
        if (errorOutput.valid() && ::fstat(errorOutput.get(), &info) == 0 &&
            S_ISFIFO(info.st_mode)) {
            ::fcntl(errorOutput.get(), F_SETFL, ::fcntl(errorOutput.get(), F_GETFL) | O_NONBLOCK);
            task.errorPipe = std::move(errorOutput);
        } else {
            task.errorOutput = std::move(errorOutput);
        }
        task.onEnd = std::move(onEnd);
        task.followUp = followUp;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeUp_.get(), &one, sizeof one);
    return id;
}

void TaskTable::ReadErrorPipe(Task& task) {
    char buffer[4096];
    while (task.errorPipe.valid()) {
        const ssize_t count = ::read(task.errorPipe.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (count <= 0) {
            task.errorPipe.Reset();
            return;
        }
        task.errorTail.append(buffer, static_cast<std::size_t>(count));
        if (task.errorTail.size() > kErrorTailBytes)
            task.errorTail.erase(0, task.errorTail.size() - kErrorTailBytes);
    }
}

TaskEnd TaskTable::Reap(Task& task) {
    int status = 0;
    int result = 0;
    while ((result = waitpid(task.pid, &status, 0)) < 0 && errno == EINTR) {
    }
    TaskEnd end;
    if (task.errorOutput.valid())
        end.errorOutput = ReadAll(task.errorOutput.get());
    // What the child wrote last is still in the pipe; a descendant that keeps the pipe open
    // cannot hold up the end, since the pipe is read only as far as it goes now.
    ReadErrorPipe(task);
    if (!task.errorOutput.valid())
        end.errorOutput = std::move(task.errorTail);
    if (result < 0) {
        // Its end is unknown, so it is never taken for a success.
        end.exitCode = -1;
        end.errorOutput =
            "The end of the program could not be read: " + std::string(std::strerror(errno)) +
            "\n" + end.errorOutput;
    } else {
        end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    task.errorOutput.Reset();
    task.errorPipe.Reset();
    task.pidFd.Reset();
    return end;
}

void TaskTable::WatchLoop() {
    while (true) {
        std::vector<pollfd> watched;
        // For each watched descriptor after the wake-up: its task, and whether it is the
        // task's error pipe rather than its process.
        std::vector<std::pair<int, bool>> owners;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            watched.push_back({wakeUp_.get(), POLLIN, 0});
            for (auto& [id, task] : tasks_) {
                if (task.end || !task.pidFd.valid())
                    continue;
                watched.push_back({task.pidFd.get(), POLLIN, 0});
                owners.emplace_back(id, false);
                if (task.errorPipe.valid()) {
                    watched.push_back({task.errorPipe.get(), POLLIN, 0});
                    owners.emplace_back(id, true);
                }
            }
        }
        if (poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto got = ::read(wakeUp_.get(), &count, sizeof count);
        }

        struct Ended {
            int id;
            TaskEnd end;
            std::function<void(TaskEnd&)> cleanUp;
        };
        std::vector<Ended> ended;
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                auto it = tasks_.find(owners[i - 1].first);
                if (it == tasks_.end() || it->second.end)
                    continue;
                if (owners[i - 1].second) {
                    ReadErrorPipe(it->second);
                    continue;
                }
                ended.push_back(
                    {it->first, Reap(it->second), std::exchange(it->second.onEnd, nullptr)});
            }
        }
        if (ended.empty())
            continue;
        // Clean-ups run unlocked, and before anyone learns of the end, so a waiting caller
        // finds them done.
        for (Ended& one : ended) {
            if (one.cleanUp)
                one.cleanUp(one.end);
        }
        {
            std::lock_guard lock(mutex_);
            for (Ended& one : ended) {
                auto it = tasks_.find(one.id);
                if (it == tasks_.end())
                    continue;
                // Nobody will ask for a detached task's end, so it is forgotten at once.
                if (it->second.followUp == TaskFollowUp::Detached)
                    tasks_.erase(it);
                else
                    it->second.end = std::move(one.end);
            }
        }
        ended_.notify_all();
    }
}

std::map<int, TaskTable::Task>::iterator TaskTable::Find(int task) {
    auto it = tasks_.find(task);
    if (it == tasks_.end())
        throw std::logic_error("No such task: " + std::to_string(task));
    return it;
}

std::optional<TaskEnd> TaskTable::WaitFor(std::unique_lock<std::mutex>& lock, int task,
                                          std::chrono::milliseconds limit) {
    // A detached task is forgotten as it ends; only Stop waits for one, and needs no end.
    ended_.wait_for(lock, limit, [&] {
        const auto it = tasks_.find(task);
        return it == tasks_.end() || it->second.end.has_value();
    });
    const auto it = tasks_.find(task);
    if (it == tasks_.end())
        return TaskEnd{};
    return it->second.end;
}

std::optional<TaskEnd> TaskTable::Wait(int task, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    Find(task);
    std::optional<TaskEnd> end = WaitFor(lock, task, limit);
    if (end)
        tasks_.erase(task);
    return end;
}

TaskEnd TaskTable::Stop(int task) {
    std::unique_lock lock(mutex_);
    auto it = Find(task);
    if (!it->second.end) {
        // Signals go through the pidfd so a reused process number is never hit.
        SendSignal(it->second.pidFd.get(), SIGTERM);
        if (!WaitFor(lock, task, std::chrono::seconds(2))) {
            it = tasks_.find(task);
            if (it != tasks_.end() && !it->second.end)
                SendSignal(it->second.pidFd.get(), SIGKILL);
            WaitFor(lock, task, std::chrono::seconds(10));
        }
    }
    std::optional<TaskEnd> end = WaitFor(lock, task, std::chrono::milliseconds(0));
    it = tasks_.find(task);
    if (it == tasks_.end())
        return end.value_or(TaskEnd{});
    if (!end) {
        // Not even SIGKILL ended it yet: the watcher still reaps it, and then forgets it.
        it->second.followUp = TaskFollowUp::Detached;
        return TaskEnd{-1, 0, "The program did not end when stopped."};
    }
    tasks_.erase(it);
    return *end;
}

std::size_t TaskTable::RunningCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& [id, task] : tasks_)
        count += task.end ? 0 : 1;
    return count;
}

std::size_t TaskTable::KnownCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace cartivo::host
