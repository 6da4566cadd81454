#include "dos_names.h"

#include "dos_path.h"

#include <cctype>
#include <string>

namespace cartivo::pkunzip {

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

// Each character, ASCII or UTF-8 sequence, becomes one DOS character.
std::string CleanPart(std::string_view part) {
    std::string clean;
    for (char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        // UTF-8 continuation bytes are skipped, so the two bytes C3 A9 give a single "_", from the
        // lead byte.
        if ((byte & 0xC0) == 0x80)
            continue;
        const char upper = static_cast<char>(std::toupper(byte < 0x80 ? byte : 0));
        clean += (byte < 0x80 && host::IsDosNameCharacter(upper)) ? upper : '_';
    }
    return clean;
}

}  // namespace

std::string LastComponent(std::string_view entryName) {
    // A name that ends in a separator gives an empty result.
    const std::size_t slash = entryName.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? entryName : entryName.substr(slash + 1));
}

std::string ToDosName(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    std::string base = CleanPart(dot == std::string_view::npos ? name : name.substr(0, dot));
    std::string extension = dot == std::string_view::npos ? "" : CleanPart(name.substr(dot + 1));
    // ".txt" has nothing before its dot and becomes "_.TXT".
    if (base.empty())
        base = "_";
    base.resize(std::min(base.size(), kBaseLength));
    extension.resize(std::min(extension.size(), kExtensionLength));
    return extension.empty() ? base : base + "." + extension;
}

std::string MakeUnique(const std::string& dosName, std::set<std::string>& taken) {
    if (taken.insert(dosName).second)
        return dosName;
    const std::size_t dot = dosName.find('.');
    const std::string base = dosName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : dosName.substr(dot);
    for (int number = 1;; ++number) {
        const std::string suffix = "~" + std::to_string(number);
        // The base gives way to the suffix: "LONGNAME.TXT" becomes "LONGNA~1.TXT", and with "~10"
        // five characters stay. The inner min keeps at least one.
        const std::string candidate =
            base.substr(0, kBaseLength - std::min(kBaseLength - 1, suffix.size())) + suffix +
            extension;
        if (taken.insert(candidate).second)
            return candidate;
    }
}

}  // namespace cartivo::pkunzip
