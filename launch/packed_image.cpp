#include <array>

#include "host_error.h"
#include "launcher.h"

namespace cartivo::launch {

using host::HostError;

namespace {

constexpr int kPollLimit = 1000;
constexpr std::array<const char*, 3> kImagePatterns = {"C:\\CV.TMP\\*.BIN", "C:\\CV.TMP\\*.MD",
                                                       "C:\\CV.TMP\\*.SMD"};

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

class BusyWhile {
public:
    explicit BusyWhile(LauncherControls& controls) : controls_(controls) {
        controls_.SetBusy(true);
    }
    ~BusyWhile() { controls_.SetBusy(false); }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    LauncherControls& controls_;
};

}  // namespace

void Launcher::ClearUnpackDir() {
    const std::string pattern = std::string(kUnpackDirectory) + "\\*.*";
    if (host_.FindFirstFile(pattern).empty())
        return;
    host_.DeleteFiles(pattern);
    host_.RemoveDirectory(kUnpackDirectory);
}

std::string Launcher::FindUnpackedImage() {
    for (const char* pattern : kImagePatterns) {
        int count = 0;
        bool found = false;
        while (++count < kPollLimit) {
            if (!host_.FindFirstFile(pattern).empty()) {
                found = true;
                break;
            }
        }
        if (found)
            return host_.FindFirstFile(pattern);
    }
    return {};
}

std::optional<std::string> Launcher::UnpackCartridge(const std::string& imagePath, int zipSupport) {
    if (!EndsInZip(imagePath) || zipSupport != 1)
        return imagePath;
    const std::string& archive = imagePath;
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        host_.MessageBox("Cannot unpack " + archive + "\r" + reason, host::box::StopIcon,
                         "ZIP support");
        return std::nullopt;
    };

    try {
        ClearUnpackDir();
        host_.MakeDirectory(kUnpackDirectory);
        host_.WriteTextFile(kMarkerFile, {"[Genesis Cartivo]", "Don't delete me !",
                                          "I'll be deleted later...", archive});
    } catch (const HostError& error) {
        return fail(std::string("The unpack folder ") + kUnpackDirectory +
                    " cannot be prepared: " + error.what());
    }

    int task = 0;
    try {
        task = host_.StartProgram("PKUNZIP " + archive + " " + kUnpackDirectory,
                                  host::WindowStyle::Minimized, host::ErrorOutput::Capture);
    } catch (const HostError& error) {
        return fail(std::string("The unpacker cannot be started: ") + error.what());
    }

    {
        // The image must be complete before the emulator reads it, so wait for the unpacker.
        BusyWhile busy(controls_);
        const std::optional<host::TaskEnd> end = host_.WaitForTask(task, unpackTimeLimit_);
        if (!end) {
            host_.StopTask(task);
            return fail("The unpacker did not finish within " +
                        std::to_string(unpackTimeLimit_.count() / 1000) +
                        " seconds and was stopped.");
        }
        if (end->exitCode != 0) {
            const std::string reason = FirstLine(end->errorOutput);
            return fail(reason.empty() ? "The unpacker failed with exit code " +
                                             std::to_string(end->exitCode) + "."
                                       : reason);
        }
    }

    std::string image;
    try {
        image = FindUnpackedImage();
    } catch (const HostError& error) {
        return fail(error.what());
    }
    if (image.empty())
        return fail("The archive holds no .BIN, .MD or .SMD cartridge image.");
    return std::string(kUnpackDirectory) + "\\" + image;
}

}  // namespace cartivo::launch
