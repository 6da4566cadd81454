// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "bench/bench.h"
#include "bench/child_process.h"
#include "host/host_setup.h"
#include "launch/launcher.h"
#include "tests/support/recording_controls.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_prefix.h"
#include "tests/support/windowless_desktop.h"
#include "tests/support/zip_files.h"

namespace fs = std::filesystem;

namespace cartivo::bench {

namespace {

// Cartridge-like content: stretches of noise between runs of repeated blocks.
std::string RomLikeImage(std::size_t size) {
    std::string image;
    image.reserve(size);
    // The fixed start value makes the image the same in each run, so figures from different runs
    // compare. It must not be zero: the shifts and XORs below would turn zero into zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::string block(4096, '\0');
    for (char& c : block) {
        state = state * 6364136223846793005ull + 1;
        c = static_cast<char>(state >> 56);
    }
    // One round adds 16384 bytes of noise, which hardly compress, and four copies of the 4096-byte
    // block, which compress well. A 4 MiB image is therefore 128 rounds of 32768 bytes, half of
    // them noise.
    while (image.size() < size) {
        for (int i = 0; i < 16384 && image.size() < size; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            image += static_cast<char>(state);
        }
        for (int i = 0; i < 4 && image.size() < size; ++i)
            image += block;
    }
    // The block loop checks the size only between whole blocks, so the image can run over by up to
    // 4095 bytes; this cuts it to the size asked for.
    image.resize(size);
    return image;
}

// Waits for the child to end and reaps it, so the caller goes on only after the whole run and no
// zombie process stays behind.
void RunAndWait(const std::vector<std::string>& arguments) {
    const pid_t pid = Spawn(arguments);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

// Locals are destroyed in reverse order, so the launcher goes before the controls, desktop and
// host it was built from, and the prefix goes last. Keep the declarations in this order.
void RunUnpackBenchmarks() {
    test::TempPrefix prefix;
    test::ScriptedMessageBox boxes;
    test::WindowlessDesktop desktop(&boxes);
    const std::unique_ptr<host::Host> madeHost = host::MakeHost({prefix.path(), {}});
    host::Host& host = *madeHost;
    test::RecordingControls controls;
    launch::Launcher launcher(host, desktop, controls);

    for (std::size_t mebibytes : {4u, 64u}) {
        const std::string name = "GAME" + std::to_string(mebibytes) + ".ZIP";
        // The archive is made before the measured callables, so generating and packing the image
        // stays out of their work. The shift turns mebibytes into bytes: 4 << 20 is 4194304.
        test::MakeZipWithTool(prefix.driveC() / "ROMS" / name,
                              {{"game.bin", RomLikeImage(mebibytes << 20)}});
        const std::string archive = "C:\\ROMS\\" + name;
        const fs::path scratch = prefix.path() / "unzip";
        const PairedMedians medians = InterleavedMedians(
            11,
            [&] {
                // An unexpected path ends the benchmark with an exception, so a failed unpacking
                // can't pass for a fast one.
                if (launcher.UnpackCartridge(archive, 1) != "C:\\CV.TMP\\GAME.BIN") {
                    throw std::runtime_error("unpacking failed");
                }
            },
            [&] {
                // Emptying the folder makes unzip create its file afresh in each round, not
                // overwrite the last one.
                fs::remove_all(scratch);
                fs::create_directories(scratch);
                RunAndWait({"unzip", "-o", "-qq", (prefix.driveC() / "ROMS" / name).string(), "-d",
                            scratch.string()});
            });
        PrintFigure("UnpackCartridge " + std::to_string(mebibytes) + " MiB vs unzip -o -qq",
                    medians);
    }

    fs::create_directories(prefix.driveC() / "EMU");
    // The script in the emulator's place exits at once, so the figure holds the launcher's own
    // work and not an emulator's.
    test::WriteScript(prefix.driveC() / "EMU" / "genem.exe", "exit 0\n");
    controls.emulatorPath = "C:\\EMU\\genem.exe";
    controls.imagePath = "C:\\ROMS\\GAME.BIN";
    const double run = MedianMilliseconds(21, [&] {
        // Each round starts from the same current directory, whatever the previous Run left
        // behind.
        host.ChangeDirectory("C:\\");
        launcher.Run();
    });
    PrintFigure("Run to emulator start (unpacked image)", run, 0);
    // A message box suggests that Run took another path than a plain start, so the first one is
    // printed beside the figure.
    if (!boxes.shown.empty())
        std::printf("  (Run showed: %s)\n", boxes.shown.front().text.c_str());
}

}  // namespace cartivo::bench
