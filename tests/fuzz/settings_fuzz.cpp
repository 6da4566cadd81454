// SPDX-License-Identifier: GPL-3.0-or-later
// Settings file bytes go through the host's text reader and the settings parser, are saved as
// Quit saves them and read again: the saved text must give the same settings back, and saving
// those must give the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/host_setup.h"
#include "launch/launch_settings.h"
#include "launch/options.h"
#include "launch/settings_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/temp_prefix.h"

namespace {

using cartivo::fuzz::Fail;
using cartivo::launch::LaunchSettings;

constexpr const char* kPath = "C:\\Cartivo.ini";

std::string Shown(const std::string& text) {
    return '"' + text + '"';
}
std::string Shown(int value) {
    return std::to_string(value);
}
std::string Shown(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// Every field that differs, so that a broken round trip says what changed.
std::string Differences(const LaunchSettings& a, const LaunchSettings& b) {
    std::string text;
    auto compare = [&](const char* name, const auto& first, const auto& second) {
        if (!(first == second))
            text += std::string(" ") + name + ": " + Shown(first) + " became " + Shown(second);
    };
    compare("emulatorPath", a.emulatorPath, b.emulatorPath);
    compare("language", a.language, b.language);
    compare("frames", a.frames, b.frames);
    compare("windowTop", a.windowTop, b.windowTop);
    compare("windowLeft", a.windowLeft, b.windowLeft);
    for (const cartivo::launch::Option& option : cartivo::launch::kOptions) {
        if (const auto* check = std::get_if<cartivo::launch::CheckOption>(&option.kind))
            compare(check->control, a.checks[check->box], b.checks[check->box]);
    }
    return text;
}

// The prefix moves the process into drive C:; going back keeps the paths that libFuzzer was
// given meaning what they did.
struct SettingsPlace {
    SettingsPlace() { std::filesystem::current_path(workingFolder); }
    std::filesystem::path workingFolder = std::filesystem::current_path();
    cartivo::test::TempPrefix prefix;
    std::unique_ptr<cartivo::host::Host> madeHost =
        cartivo::host::MakeHost({prefix.path(), std::nullopt});
    cartivo::host::Host& host = *madeHost;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SettingsPlace place;
    cartivo::test::WriteFile(place.prefix.driveC() / "Cartivo.ini",
                             std::string(reinterpret_cast<const char*>(data), size));

    const LaunchSettings first = cartivo::launch::ParseSettings(place.host.ReadTextFile(kPath));
    const std::vector<std::string> saved = cartivo::launch::FormatSettings(first);
    place.host.ReplaceTextFile(kPath, saved);
    const std::vector<std::string> readBack = place.host.ReadTextFile(kPath);
    if (readBack != saved)
        Fail("the saved lines read back differently");

    const LaunchSettings second = cartivo::launch::ParseSettings(readBack);
    if (const std::string changed = Differences(first, second); !changed.empty())
        Fail("the saved settings read back differently:" + changed);
    if (cartivo::launch::FormatSettings(second) != saved)
        Fail("saving the settings read back gives other lines");
    return 0;
}
