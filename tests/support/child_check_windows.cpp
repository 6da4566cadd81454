// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows form: a test program under Wine has no fork to run a check in a child of its
// own, and Wine runs every program as the one user, whom neither file modes nor access lists
// bind. The checks that need them are skipped with the reason.
#include "tests/support/child_check.h"

namespace cartivo::test {

ChildReport RunInChild(const std::function<std::string()>&,
                       const std::function<std::optional<std::string>()>&) {
    return {"Windows has no fork: a check cannot run in a child that is a copy of the test", {}};
}

ChildReport RunBoundByModes(const std::vector<std::filesystem::path>&,
                            const std::function<std::string()>&) {
    return {"Wine runs every program as the one user, whom no access list binds", {}};
}

std::optional<std::string> WhyNoFileCanBeForeign() {
    return std::string("Wine keeps no access lists that another user could be named in");
}

std::optional<std::string> UseUpTheFileLimit() {
    return std::string("Windows has no limit of open files for a process to lower");
}

}  // namespace cartivo::test
