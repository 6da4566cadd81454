// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/windows/foreign_control.h"

#include "host/windows/windows_api.h"

#include <filesystem>
#include <vector>

#include "host/windows/unique_handle.h"
#include "host/windows/user_security.h"
#include "host/windows/wide_text.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

// What lets someone change a file's bytes, or its list and owner and so all of it.
constexpr ACCESS_MASK kFileWrite = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER |
                                   DELETE | GENERIC_WRITE | GENERIC_ALL;
// What lets someone take away what a folder holds, or the folder itself, and put another in
// its place: making new entries alone replaces nothing.
constexpr ACCESS_MASK kFolderReplace =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

std::string Names(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

enum class Place { File, Passage };

std::optional<std::string> PlaceProblem(const fs::path& place, Place kind, const Sid& user) {
    const std::string shown = WideToUtf8(place.wstring());
    DWORD error = ERROR_SUCCESS;
    const std::optional<FileSecurity> security = ReadFileSecurity(place.wstring(), error);
    if (!security) {
        return "Cartivo cannot read who may change " + shown + " (Windows error " +
               std::to_string(error) + ")";
    }
    const std::string consequence =
        kind == Place::Passage ? ", who could put another folder in its place" : "";
    if (!security->owner) {
        return shown + " has no owner on record" + consequence;
    }
    if (!(*security->owner == user) && !IsSystemAccount(security->owner->get())) {
        return shown + " belongs to another user (" + security->owner->AccountName() + ")" +
               consequence;
    }
    const std::vector<std::string> others =
        OthersAllowed(security->dacl, user, kind == Place::File ? kFileWrite : kFolderReplace);
    if (others.empty())
        return std::nullopt;
    if (kind == Place::File)
        return "other users may write into " + shown + " (" + Names(others) + ")";
    return "other users may replace what " + shown + " holds (" + Names(others) +
           ") and so put another folder in its place";
}

// The path the file has once every link on the way is followed; nothing when it is not there.
std::optional<fs::path> FinalPathOf(const std::wstring& native) {
    const UniqueHandle file(::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr));
    if (!file.valid())
        return std::nullopt;
    std::wstring final(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(
        file.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (length == 0 || length >= final.size())
        return fs::path(native);
    final.resize(length);
    if (final.starts_with(L"\\\\?\\UNC\\"))
        return fs::path(L"\\\\" + final.substr(8));
    if (final.starts_with(L"\\\\?\\"))
        return fs::path(final.substr(4));
    return fs::path(final);
}

}  // namespace

std::optional<std::string> ForeignControlOf(const std::wstring& native) {
    const std::optional<fs::path> real = FinalPathOf(native);
    if (!real)
        return std::nullopt;  // no file, nothing to trust
    const Sid user = CurrentUser();
    if (std::optional<std::string> problem = PlaceProblem(*real, Place::File, user))
        return problem;
    // The folders on the way to the name, and to what a link there leads to.
    for (fs::path folder : {fs::path(native).parent_path(), real->parent_path()}) {
        for (;;) {
            if (std::optional<std::string> problem = PlaceProblem(folder, Place::Passage, user))
                return problem;
            if (folder == folder.root_path() || folder.parent_path() == folder)
                break;
            folder = folder.parent_path();
        }
    }
    return std::nullopt;
}

}  // namespace cartivo::host
