// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>

#include "ui/start_resources.h"

namespace cartivo::ui {

namespace {

// cartivo-bench counts 12 descriptors open at the main window's first paint, the standard
// three among them; a session without a bus opens a few more while D-Bus starts one. The
// margin is for what the window opens later: Runs and the programs they start, DOSBox's run
// files, locks, later starts handing their images over.
constexpr rlim_t kStartDescriptors = 16;
constexpr rlim_t kDescriptorMargin = 64;
// The usual soft limit, and as far as one is raised: programs started from here that wait
// with select() cannot take descriptors above it.
constexpr rlim_t kUsualDescriptorLimit = 1024;

constexpr rlim_t kMebibyte = rlim_t{1024} * 1024;
// cartivo-bench sees 291 MiB mapped at the first paint, about 210 MiB more than at the start
// of main, most of it malloc's reserves for threads, which a limit lets fail: under ulimit -v a
// start got by with about 50 MiB more. The margin is for a desktop's many fonts, boxes, Runs.
constexpr rlim_t kStartAddressSpace = 64 * kMebibyte;
constexpr rlim_t kAddressSpaceMargin = 64 * kMebibyte;

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};

// Descriptors below the number that are open: a new one takes the lowest free number, so those
// at or above it (open before the limit was lowered) leave the room below as it is.
rlim_t OpenDescriptorsBelow(rlim_t number) {
    const std::unique_ptr<DIR, CloseFolder> folder(opendir("/proc/self/fd"));
    if (!folder) {
        // Not even the listing's own descriptor is free; without /proc there is no telling,
        // and the standard three are taken to be all.
        return errno == EMFILE || errno == ENFILE ? number : std::min<rlim_t>(3, number);
    }
    rlim_t open = 0;
    while (const dirent* entry = readdir(folder.get())) {
        int descriptor = -1;
        const char* end = entry->d_name + std::strlen(entry->d_name);
        if (std::from_chars(entry->d_name, end, descriptor).ptr != end ||
            descriptor == dirfd(folder.get()))
            continue;
        if (static_cast<rlim_t>(descriptor) < number)
            ++open;
    }
    return open;
}

rlim_t MappedBytes() {
    // Its first figure is the size in pages.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Raises the soft limit to `wanted`, or as near as the hard limit lets.
void RaiseSoftLimit(int resource, rlimit& limit, rlim_t wanted) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (raised.rlim_cur > limit.rlim_cur && setrlimit(resource, &raised) == 0)
        limit = raised;
}

std::optional<std::string> DescriptorShortfall() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    constexpr rlim_t needed = kStartDescriptors + kDescriptorMargin;
    const auto freeBelow = [](rlim_t soft) { return soft - OpenDescriptorsBelow(soft); };
    if (freeBelow(limit.rlim_cur) < needed)
        RaiseSoftLimit(RLIMIT_NOFILE, limit, std::max(kUsualDescriptorLimit, needed));
    const rlim_t left = freeBelow(limit.rlim_cur);
    if (left >= needed)
        return std::nullopt;
    return "cannot start: the limit of open files (ulimit -n, RLIMIT_NOFILE) is " +
           std::to_string(limit.rlim_cur) + ", which leaves " + std::to_string(left) +
           " free, and a start needs " + std::to_string(needed);
}

std::optional<std::string> AddressSpaceShortfall() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const rlim_t needed = MappedBytes() + kStartAddressSpace + kAddressSpaceMargin;
    if (limit.rlim_cur < needed)
        RaiseSoftLimit(RLIMIT_AS, limit, needed);
    if (limit.rlim_cur >= needed)
        return std::nullopt;
    // In KiB, as ulimit -v takes it.
    return "cannot start: the limit of address space (ulimit -v, RLIMIT_AS) is " +
           std::to_string(limit.rlim_cur / 1024) + " KiB, and a start needs " +
           std::to_string(needed / 1024) + " KiB";
}

}  // namespace

std::optional<std::string> StartResourcesShortfall() {
    if (std::optional<std::string> shortfall = DescriptorShortfall())
        return shortfall;
    return AddressSpaceShortfall();
}

}  // namespace cartivo::ui
