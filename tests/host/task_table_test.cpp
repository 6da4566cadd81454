// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/task_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

// Passed to posix_spawn so that the shells get this process's environment; POSIX leaves its
// declaration to the program.
extern char** environ;

namespace cartivo::host {
namespace {

using namespace std::chrono_literals;

// Returns without waiting, and leaves the reaping to the table the pid is given to. A child that
// ends before it is added is no problem: its pid and exit code stay until someone reaps it.
pid_t StartShell(const std::string& script) {
    std::vector<std::string> arguments = {"/bin/sh", "-c", script};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The list must end with a null pointer; the others point into the strings above, which
    // therefore have to outlive the call.
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// Waits until the watcher has dealt with every child; ends are not timed, only awaited.
void AwaitNoneRunning(const TaskTable& tasks) {
    // Gives up after 1000 rounds of 10 ms, about 10 seconds.
    for (int i = 0; i < 1000 && tasks.RunningCount() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(tasks.RunningCount(), 0u);
}

TEST(TaskTableTest, DetachedTasksAreForgottenOnceReapedAndAwaitedOnesOnceWaitedFor) {
    TaskTable tasks;
    // Atomic because the clean-ups run on another thread than the test.
    std::atomic<int> cleanedUp = 0;
    for (int i = 0; i < 100; ++i)
        tasks.Add(
            StartShell("exit 0"), "sh", UniqueFd(), [&](const TaskEnd&) { ++cleanedUp; },
            TaskFollowUp::Detached);
    const int awaited =
        tasks.Add(StartShell("exit 3"), "sh", UniqueFd(), nullptr, TaskFollowUp::Awaited);
    AwaitNoneRunning(tasks);
    // Holds at once after the wait above only because a task counts as running until its clean-up
    // is done.
    EXPECT_EQ(cleanedUp, 100) << "every detached task's clean-up runs";
    EXPECT_EQ(tasks.KnownCount(), 1u) << "only the awaited task is kept, for its end";

    const std::optional<TaskEnd> end = tasks.Wait(awaited, 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 3);
    EXPECT_EQ(tasks.KnownCount(), 0u);
    EXPECT_THROW(tasks.Wait(awaited, 0ms), std::logic_error) << "its end was given once";
}

// Started by a program that ignores SIGCHLD, we inherit that; the kernel would then reap our
// children before we read their ends.
TEST(TaskTableTest, AFailureReadsAsAFailureEvenWhenChildSignalsWereIgnored) {
    struct sigaction before {};
    sigaction(SIGCHLD, nullptr, &before);
    // Has to come before the table is made, which is what must put the signal right for its
    // children.
    std::signal(SIGCHLD, SIG_IGN);
    {
        // The inner block destroys the table before the old handling of the signal is restored.
        TaskTable tasks;
        const int task =
            tasks.Add(StartShell("exit 3"), "sh", UniqueFd(), nullptr, TaskFollowUp::Awaited);
        const std::optional<TaskEnd> end = tasks.Wait(task, 10s);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exitCode, 3);
    }
    sigaction(SIGCHLD, &before, nullptr);
}

TEST(TaskTableTest, UnknownTasksAreProgrammingErrors) {
    TaskTable tasks;
    EXPECT_THROW(tasks.Wait(42, 0ms), std::logic_error);
    EXPECT_THROW(tasks.Stop(42), std::logic_error);
}

TEST(TaskTableTest, AWaiterSeesTheCleanUpDoneAndAStoppedTaskGivesItsEnd) {
    TaskTable tasks;
    std::atomic<bool> cleanedUp = false;
    const int quick = tasks.Add(
        StartShell("exit 0"), "sh", UniqueFd(), [&](const TaskEnd&) { cleanedUp = true; },
        TaskFollowUp::Awaited);
    ASSERT_TRUE(tasks.Wait(quick, 10s));
    // No further wait is needed: Wait returns only after the clean-up has run.
    EXPECT_TRUE(cleanedUp);

    const int slow =
        tasks.Add(StartShell("exec sleep 30"), "sh", UniqueFd(), nullptr, TaskFollowUp::Awaited);
    EXPECT_FALSE(tasks.Wait(slow, 50ms));
    // A task ended by a signal reports 128 plus its number, as shells do: 128 + 15 = 143 for
    // SIGTERM.
    EXPECT_EQ(tasks.Stop(slow).exitCode, 128 + SIGTERM);
    EXPECT_EQ(tasks.KnownCount(), 0u) << "a stopped task is forgotten";
}

// A clean-up that takes its time must not hold up a caller waiting for another task.
TEST(TaskTableTest, ACleanUpRunsOutsideTheLock) {
    TaskTable tasks;
    std::atomic<bool> release = false;
    std::atomic<bool> cleanUpStarted = false;
    tasks.Add(
        StartShell("exit 0"), "sh", UniqueFd(),
        [&](const TaskEnd&) {
            cleanUpStarted = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
        },
        TaskFollowUp::Detached);
    while (!cleanUpStarted)
        std::this_thread::sleep_for(1ms);
    // The clean-up can't finish before release is set on the next line, so if it held the table's
    // lock, this call would never return.
    EXPECT_EQ(tasks.KnownCount(), 1u) << "the table answers while the clean-up runs";
    release = true;
    // The clean-up refers to the two flags, which are destroyed before the table, so it must have
    // ended before the test returns.
    AwaitNoneRunning(tasks);
}

// A program whose errors have no bound (DOSBox) writes into a pipe, of which only the tail is
// kept, however much comes before it.
TEST(TaskTableTest, AnErrorPipeKeepsOnlyTheLastFewKibibytes) {
    int ends[2];
    // The child inherits neither end by accident; its copy on standard error stays open, as dup2
    // doesn't carry the close-on-exec flag over.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
    // Three million bytes are far more than a pipe holds, so the table must read while the program
    // runs, or the program would block and never end.
    std::vector<std::string> arguments = {
        "/bin/sh", "-c",
        "head -c 3000000 /dev/zero | tr '\\0' x >&2; echo >&2; echo last line >&2"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // As long as this process holds a writing end, the reader never sees the end of the pipe, even
    // after the program is gone.
    writeEnd.Reset();
    TaskTable tasks;
    const int task = tasks.Add(pid, "sh", std::move(readEnd), nullptr, TaskFollowUp::Awaited);
    const std::optional<TaskEnd> end = tasks.Wait(task, 30s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 0);
    EXPECT_LE(end->errorOutput.size(), TaskTable::kErrorTailBytes);
    EXPECT_TRUE(end->errorOutput.ends_with("xxx\nlast line\n")) << end->errorOutput.substr(0, 40);
}

}  // namespace
}  // namespace cartivo::host
