// SPDX-License-Identifier: GPL-3.0-or-later
// pkunzip ARCHIVE DESTDIR: unpacks a ZIP archive as the DOS unpacker does without -d.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/host_error.h"
#include "host/program_arguments.h"
#include "host/unpack_files.h"
#include "pkunzip/arguments.h"
#include "pkunzip/unpack.h"

namespace {

// The reason is one line even when a name in it holds a line break or another control code.
std::string OneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), cartivo::host::IsControlCharacter, '?');
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const cartivo::host::ProgramArguments given = cartivo::host::ReadProgramArguments(argc, argv);
    const std::optional<cartivo::pkunzip::UnpackArguments> arguments =
        cartivo::pkunzip::ReadArguments(given.wholeLine, given.words);
    if (!arguments) {
        std::cerr << "pkunzip: usage: pkunzip ARCHIVE DESTDIR\n";
        return 2;
    }
    const std::string& archive = arguments->archive;
    const std::string& destination = arguments->destination;
    try {
        // A stop request is held until a good moment, so the staging folder is always cleared.
        // A host that cannot hold them fails the unpacking as any host error does.
        const cartivo::host::HeldStopRequests stopRequests;
        const auto stopRequested = [&stopRequests] { return stopRequests.Requested(); };
        const cartivo::host::UnpackPaths paths;
        cartivo::pkunzip::UnpackArchive(paths.NativeName(archive), paths.NativeName(destination),
                                        cartivo::pkunzip::kTotalSizeLimit, stopRequested);
    } catch (const cartivo::pkunzip::UnpackFailure& failure) {
        std::cerr << OneLine("pkunzip: " + archive + ": " + failure.what()) << '\n';
        return 1;
    } catch (const cartivo::host::HostError& error) {
        std::cerr << OneLine(std::string("pkunzip: ") + error.what()) << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << OneLine("pkunzip: " + archive + ": " + error.what()) << '\n';
        return 1;
    }
    return 0;
}
