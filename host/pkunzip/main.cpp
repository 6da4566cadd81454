// pkunzip ARCHIVE DESTDIR: unpacks a ZIP archive as the DOS unpacker does without -d.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>

#include "drive_map.h"
#include "host_error.h"
#include "unpack.h"

namespace fs = std::filesystem;

namespace {

fs::path ToNative(const std::string& path, const cartivo::host::DriveMap& drives) {
    if (path.starts_with('/'))
        return path;
    return drives.Resolve(path).native;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "pkunzip: usage: pkunzip ARCHIVE DESTDIR\n";
        return 2;
    }
    // The launcher passes the archive path unquoted, so blanks in it split it into words.
    std::string archive = argv[1];
    for (int i = 2; i < argc - 1; ++i)
        archive += std::string(" ") + argv[i];
    const std::string destination = argv[argc - 1];
    // A stop request is held until a good moment, so the staging folder is always cleared.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const auto stopRequested = [&stopSignals] {
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
    };
    try {
        const cartivo::host::DriveMap drives(cartivo::host::DriveMap::DefaultPrefix());
        cartivo::pkunzip::UnpackArchive(ToNative(archive, drives), ToNative(destination, drives),
                                        cartivo::pkunzip::kTotalSizeLimit, stopRequested);
    } catch (const cartivo::pkunzip::UnpackFailure& failure) {
        std::cerr << "pkunzip: " << archive << ": " << failure.what() << '\n';
        return 1;
    } catch (const cartivo::host::HostError& error) {
        std::cerr << "pkunzip: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
