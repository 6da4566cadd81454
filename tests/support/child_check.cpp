// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/child_check.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace fs = std::filesystem;

namespace cartivo::test {

namespace {

// Runs a check in a forked child and carries its text back to the test through a pipe. The child
// first changes what it is, if asked to, then runs the check, sends a marker byte with the text
// and exits; the parent reads to the end of the pipe before it reaps the child. For a test run as
// root, the given trees change owner inside the child and are put back by the parent, which is
// still root.
constexpr uid_t kUnprivilegedId = 65534;

// The first byte of what the child sends says which it is.
constexpr char kRan = 'R';
constexpr char kNotRun = 'N';

// A pipe may take part of the text, so the loop goes on from `sent`. A failed write drops the
// rest: the child has no other way to tell.
void SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t count = ::write(fd, text.data() + sent, text.size() - sent);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        sent += static_cast<std::size_t>(count);
    }
}

// lchown changes a link itself, so a link in the tree does not hand over the file it leads to. A
// refusal stops the walk with the earlier entries already given.
std::optional<std::string> GiveTo(const fs::path& tree, uid_t user, gid_t group) {
    const auto refusal = [&](const fs::path& path, const std::string& reason) {
        return "cannot give " + path.string() + " to uid " + std::to_string(user) + ": " + reason;
    };
    if (::lchown(tree.c_str(), user, group) != 0)
        return refusal(tree, std::strerror(errno));
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(tree, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (::lchown(it->path().c_str(), user, group) != 0)
            return refusal(it->path(), std::strerror(errno));
    }
    if (error)
        return refusal(tree, error.message());
    return std::nullopt;
}

}  // namespace

ChildReport RunInChild(const std::function<std::string()>& check,
                       const std::function<std::optional<std::string>()>& become) {
    int ends[2];
    // Close-on-exec keeps a program started by the check from holding the write end, which would
    // leave the parent's read waiting.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {std::string("no pipe: ") + std::strerror(errno), {}};
    const pid_t child = ::fork();
    if (child < 0)
        return {std::string("no child process: ") + std::strerror(errno), {}};
    if (child == 0) {
        ::close(ends[0]);
        std::string said;
        try {
            const std::optional<std::string> notRun = become ? become() : std::nullopt;
            said = notRun ? kNotRun + *notRun : kRan + check();
        } catch (const std::exception& error) {
            said = kRan + std::string("the check threw: ") + error.what();
        }
        SendAll(ends[1], said);
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[4096];
    // Reading comes before the wait: a child with more text than the pipe holds would block in its
    // write while the parent waited for its end.
    for (;;) {
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A check that returns an empty text still sends its marker, so nothing at all means the child
    // died early or could not write. The number is the raw wait status: exit code 1 shows as 256.
    if (said.empty())
        return {std::nullopt, "the child ended with status " + std::to_string(status)};
    if (said.front() == kNotRun)
        return {said.substr(1), {}};
    return {std::nullopt, said.substr(1)};
}

ChildReport RunBoundByModes(const std::vector<fs::path>& handedOver,
                            const std::function<std::string()>& check) {
    if (::geteuid() != 0)
        return RunInChild(check);
    struct Owner {
        uid_t user;
        gid_t group;
    };
    // One owner for each tree, that of its top, at the same index as in `handedOver`; the whole
    // tree goes back to it.
    std::vector<Owner> owners;
    for (const fs::path& tree : handedOver) {
        struct stat info {};
        if (::lstat(tree.c_str(), &info) != 0)
            return {"cannot look at " + tree.string() + ": " + std::strerror(errno), {}};
        owners.push_back({info.st_uid, info.st_gid});
    }
    ChildReport report = RunInChild(check, [&]() -> std::optional<std::string> {
        for (const fs::path& tree : handedOver) {
            if (std::optional<std::string> failed = GiveTo(tree, kUnprivilegedId, kUnprivilegedId))
                return failed;
        }
        // The uid goes last: without root the process could no longer change its groups, nor give
        // the trees away.
        if (::setgroups(0, nullptr) != 0 ||
            ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
            ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0) {
            return std::string("cannot become uid 65534: ") + std::strerror(errno);
        }
        return std::nullopt;
    });
    // The trees go back to whoever had them, with what the child made in them.
    for (std::size_t i = 0; i < handedOver.size(); ++i) {
        if (std::optional<std::string> failed =
                GiveTo(handedOver[i], owners[i].user, owners[i].group)) {
            report.report += "\n" + *failed;
        }
    }
    return report;
}

std::optional<std::string> WhyNoFileCanBeForeign() {
    return std::nullopt;
}

std::optional<std::string> UseUpTheFileLimit() {
    // Every descriptor below the lowest free one is open, so a limit there refuses the next.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowestFree < 0)
        return std::string("cannot open /dev/null: ") + std::strerror(errno);
    ::close(lowestFree);
    // With descriptors 0 to 4 open the probe got 5, and a limit of 5 allows 0 to 4. The hard limit
    // falls too, so an unprivileged process cannot raise it again.
    const rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::string("cannot lower the file limit: ") + std::strerror(errno);
    return std::nullopt;
}

}  // namespace cartivo::test
