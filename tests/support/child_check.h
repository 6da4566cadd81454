// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cartivo::test {

// What a check run in a child process gave back.
struct ChildReport {
    // Why the child could not become what the check needs, for a skip; nothing when it ran.
    std::optional<std::string> notRun;
    // What the check returned, or how the child ended when it returned nothing.
    std::string report;
};

// Runs `check` in a child process, which may change what it is (its user, its limits) without
// touching the test's process; `become` runs first there and says why it failed, if it did.
// The child takes no part in the test's results: what it saw comes back as the report.
ChildReport RunInChild(const std::function<std::string()>& check,
                       const std::function<std::optional<std::string>()>& become = {});

// Runs `check` in a child process as a user whom file modes bind: the test's own user, or, for
// a test run as root (whom they do not bind), the unprivileged user 65534, to whom the trees
// in `handedOver` are given for the check, as a user's own files are his.
ChildReport RunBoundByModes(const std::vector<std::filesystem::path>& handedOver,
                            const std::function<std::string()>& check);

// Why a test here cannot make a file that another user could have written, or nothing.
std::optional<std::string> WhyNoFileCanBeForeign();

// Lowers the file limit of this process, a child of RunInChild, to the descriptors it has open:
// every later open that makes one fails with EMFILE, as in a process that has used them up.
// Gives why it could not, or nothing.
std::optional<std::string> UseUpTheFileLimit();

}  // namespace cartivo::test
