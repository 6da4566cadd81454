// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the emulator in the launch tests. Beside itself it writes started-as.txt, the
// name it was started by (argv[0], which a script cannot see: the kernel puts the script's path
// there), then args.txt, its arguments and its working folder one a line. args.txt appears
// whole and last, so a test that sees it sees both files complete.
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    std::ofstream(folder / "started-as.txt") << (argc > 0 ? argv[0] : "") << '\n';
    {
        std::ofstream out(folder / "args.txt.part");
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        out << fs::current_path().string() << '\n';
    }
    fs::rename(folder / "args.txt.part", folder / "args.txt");
    return 0;
}
