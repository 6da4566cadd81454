// SPDX-License-Identifier: GPL-3.0-or-later
// A launcher for the host's tests that is killed while its DOSBox runs: it makes the Windows
// host with the lock folder it is given, starts the DOS program it is given from the DOS
// folder it is given, and then waits to be ended. Usage: dosbox_launcher LOCKS FOLDER PROGRAM
#include <windows.h>

#include <cstdio>
#include <memory>

#include "host/host_error.h"
#include "host/windows/windows_host.h"

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    cartivo::host::HostSetup setup;
    setup.prefix = argv[1];
    try {
        auto host = std::make_unique<cartivo::host::WindowsHost>(setup);
        host->ChangeDirectory(argv[2]);
        host->StartProgram(argv[3], cartivo::host::WindowStyle::Normal,
                           cartivo::host::ErrorOutput::Inherit,
                           cartivo::host::TaskFollowUp::Detached);
    } catch (const cartivo::host::HostError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    ::Sleep(INFINITE);
    return 0;
}
