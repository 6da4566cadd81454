// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/dos_name.h"

#include <algorithm>
#include <array>

#include "host/ascii_case.h"
#include "host/host_error.h"

namespace cartivo::host {

namespace {

// A suffix of "~" and seven digits fills all eight characters of the base and leaves the stem
// empty.
constexpr std::size_t kMostSuffixDigits = kDosBaseLength - 1;

// The letters of Latin-1 and Latin Extended-A with the ASCII letters they are written on.
struct Folding {
    // Both ends belong to the range. The base may be two letters, so folding can lengthen a name.
    char32_t first;
    char32_t last;
    const char* base;
};
// The ranges don't overlap, so their order has no effect on the result. Codes between them, such
// as the multiplication sign 0xD7, match nothing and become "_".
constexpr std::array<Folding, 50> kFoldings = {{
    {0xC0, 0xC5, "A"},   {0xC6, 0xC6, "AE"},     {0xC7, 0xC7, "C"},   {0xC8, 0xCB, "E"},
    {0xCC, 0xCF, "I"},   {0xD0, 0xD0, "D"},      {0xD1, 0xD1, "N"},   {0xD2, 0xD6, "O"},
    {0xD8, 0xD8, "O"},   {0xD9, 0xDC, "U"},      {0xDD, 0xDD, "Y"},   {0xDE, 0xDE, "TH"},
    {0xDF, 0xDF, "SS"},  {0xE0, 0xE5, "A"},      {0xE6, 0xE6, "AE"},  {0xE7, 0xE7, "C"},
    {0xE8, 0xEB, "E"},   {0xEC, 0xEF, "I"},      {0xF0, 0xF0, "D"},   {0xF1, 0xF1, "N"},
    {0xF2, 0xF6, "O"},   {0xF8, 0xF8, "O"},      {0xF9, 0xFC, "U"},   {0xFD, 0xFD, "Y"},
    {0xFE, 0xFE, "TH"},  {0xFF, 0xFF, "Y"},      {0x100, 0x105, "A"}, {0x106, 0x10D, "C"},
    {0x10E, 0x111, "D"}, {0x112, 0x11B, "E"},    {0x11C, 0x123, "G"}, {0x124, 0x127, "H"},
    {0x128, 0x131, "I"}, {0x132, 0x133, "IJ"},   {0x134, 0x135, "J"}, {0x136, 0x138, "K"},
    {0x139, 0x142, "L"}, {0x143, 0x14B, "N"},    {0x14C, 0x151, "O"}, {0x152, 0x153, "OE"},
    {0x154, 0x159, "R"}, {0x15A, 0x161, "S"},    {0x162, 0x167, "T"}, {0x168, 0x173, "U"},
    {0x174, 0x175, "W"}, {0x176, 0x178, "Y"},    {0x179, 0x17E, "Z"}, {0x17F, 0x17F, "S"},
    {0x192, 0x192, "F"}, {0x1E9E, 0x1E9E, "SS"},
}};

// An empty part passes, which lets IsShortName take a name without an extension; the base needs
// its own test for emptiness.
bool IsNamePart(std::string_view part, std::size_t longest) {
    return part.size() <= longest && std::all_of(part.begin(), part.end(), IsDosNameCharacter);
}

// Upper case only, and compared exactly, so callers must convert the base first.
constexpr std::array<std::string_view, 22> kDeviceNames = {
    "CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// The result can be longer than the part, as one letter may fold to two, so callers cut it to
// length afterwards. Dots and blanks inside the part become "_" like other forbidden characters.
std::string CleanPart(std::u32string_view part) {
    std::string clean;
    for (char32_t code : part) {
        if (code < 0x80) {
            const char c = ToUpperAscii(static_cast<char>(code));
            clean += IsDosNameCharacter(c) ? c : '_';
            continue;
        }
        const auto folding = std::find_if(kFoldings.begin(), kFoldings.end(), [&](const auto& f) {
            return code >= f.first && code <= f.last;
        });
        clean += folding != kFoldings.end() ? folding->base : "_";
    }
    return clean;
}

bool IsDeviceName(std::string_view base) {
    return std::find(kDeviceNames.begin(), kDeviceNames.end(), base) != kDeviceNames.end();
}

}  // namespace

bool IsDosNameCharacter(char c) {
    const char upper = ToUpperAscii(c);
    if ((upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The view leaves out the literal's closing zero, so a zero byte is not taken for a name
    // character.
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool IsShortName(std::string_view name) {
    // Splitting at the first dot leaves a second one in the extension, where it is no name
    // character: "A.B.C" fails although "B.C" is three long.
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    return !base.empty() && IsNamePart(base, kDosBaseLength) &&
           IsNamePart(extension, kDosExtensionLength);
}

bool IsDosDeviceName(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    // Blanks before the dot don't hide a device: "con .txt" is cut to "con" and matches CON.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = ToUpperAscii(c);
    return IsDeviceName(base);
}

std::string ToDosName(std::u32string_view name) {
    // DOS and Windows drop trailing dots and blanks, so "GAME." is "GAME" and ".." is nothing.
    while (!name.empty() && (name.back() == U'.' || name.back() == U' '))
        name.remove_suffix(1);
    if (name.empty())
        return {};
    // The last dot starts the extension and earlier ones become "_". "My game.v1.bin" gives the
    // base "MY_GAME_V1", cut to eight characters, and so "MY_GAME_.BIN".
    const std::size_t dot = name.find_last_of(U'.');
    std::string base = CleanPart(dot == std::u32string_view::npos ? name : name.substr(0, dot));
    std::string extension = dot == std::u32string_view::npos ? "" : CleanPart(name.substr(dot + 1));
    // A name such as ".bin" has only an extension; it becomes "_.BIN", since a DOS name needs a
    // base.
    if (base.empty())
        base.push_back('_');
    base.resize(std::min(base.size(), kDosBaseLength));
    // The test comes after folding because folding can make a device name: "cön.txt" turns into
    // CON and must end as "_CON.TXT".
    if (IsDeviceName(base)) {
        base.insert(base.begin(), '_');
        base.resize(std::min(base.size(), kDosBaseLength));
    }
    extension.resize(std::min(extension.size(), kDosExtensionLength));
    return extension.empty() ? base : base + "." + extension;
}

void UniqueNames::Reserve(std::string_view name) {
    taken_.insert(ToUpperAscii(name));
}

std::string UniqueNames::Take(const std::string& dosName) {
    // The insertion both tests the name and claims it, so a name without a clash is returned
    // unchanged.
    if (!dosName.empty() && taken_.insert(dosName).second)
        return dosName;
    const std::size_t dot = dosName.find('.');
    const std::string base = dosName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : dosName.substr(dot);
    unsigned smallest = 1;
    for (std::size_t digits = 1; digits <= kMostSuffixDigits; ++digits, smallest *= 10) {
        // The stem shrinks as the number grows: "LONGNAME.BIN" gives "LONGNA~1.BIN" and later
        // "LONGN~10.BIN". The digit count is part of the key because a short stem like "GAME" is
        // the same at each length, yet needs a counter for 1 to 9 and another for 10 to 99.
        const Stem key{base.substr(0, kDosBaseLength - 1 - digits), extension, digits};
        const auto next = next_.try_emplace(key, smallest).first;
        // The counter lives in the map, so numbers already tried are passed over in later calls
        // too.
        for (; next->second < smallest * 10; ++next->second) {
            std::string candidate =
                std::get<0>(key) + "~" + std::to_string(next->second) + extension;
            // A fresh number can still clash, as "GAME~1.BIN" may have been reserved or taken
            // under its own name.
            if (taken_.insert(candidate).second) {
                // The return skips the loop's own increment, so the used number is stepped over
                // here.
                ++next->second;
                return candidate;
            }
        }
    }
    throw HostError(HostErrorNumber::PathFileAccessError,
                    "No free DOS name is left for " + dosName);
}

}  // namespace cartivo::host
