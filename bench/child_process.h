// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/posix/spawn_arguments.h"
#include "host/posix/unique_fd.h"

extern char** environ;

namespace cartivo::bench {

// The folder this benchmark's program is in, beside the programs it measures.
inline std::filesystem::path OwnProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

// A pipe: the child writes into one end, the benchmark reads the other.
struct Pipe {
    Pipe() {
        int ends[2];
        if (::pipe(ends) != 0)
            throw std::runtime_error("pipe failed");
        readEnd = host::UniqueFd(ends[0]);
        writeEnd = host::UniqueFd(ends[1]);
    }
    host::UniqueFd readEnd;
    host::UniqueFd writeEnd;
};

// Starts the program, the first word, looked for on PATH when it has no slash; its id.
inline pid_t Spawn(const std::vector<std::string>& words, host::SpawnActions* actions = nullptr) {
    std::vector<char*> argv = host::PointersTo(words);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions ? actions->get() : nullptr, nullptr, argv.data(),
                     environ) != 0)
        throw std::runtime_error("cannot start " + words.front());
    return pid;
}

}  // namespace cartivo::bench
