// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fake_host.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "host/command_line.h"
#include "host/dos_name.h"
#include "host/dos_path.h"
#include "host/dos_pattern.h"
#include "host/host_limits.h"
#include "host/text_file_content.h"
#include "host/unpack_staging.h"

namespace cartivo::test {

using host::HostError;
using host::HostErrorNumber;

namespace {

// Gives tests a host whose drives, folders, files, links, programs and locks live in memory. A
// path is resolved against the drives and their current directories to a Place, whose upper-case
// key finds the entry in one map that the set-up calls and the host's own calls share. Tests first
// fill that map and script failures and programs; the host's calls then look for a scripted
// failure where they take one, check the entries as a real file system would, and throw HostError
// on a refusal. Changes to files and folders made through the host's calls are noted in `changes`,
// those of the set-up are not.
bool IsHiddenName(const std::string& name) {
    return name.starts_with('.');
}

}  // namespace

// Drive C with the components Games and a.txt gives C:\GAMES\A.TXT, so names that differ in ASCII
// case share a key. A root is C: without a backslash, the form under which AddDrive stores it.
std::string FakeHost::Place::Key() const {
    std::string key = std::string(1, drive) + ":";
    for (const std::string& component : components)
        key += "\\" + host::ToUpperAscii(component);
    return key;
}

// Unlike the key, this keeps the spelling of the components and gives a root its backslash; it
// serves messages, `changes` and answers to the caller.
std::string FakeHost::Place::DosText() const {
    std::string text = std::string(1, drive) + ":\\";
    for (const std::string& component : components)
        text = host::JoinDosPath(text, component);
    return text;
}

// A root is its own parent.
std::string FakeHost::Place::ParentKey() const {
    Place parent = *this;
    if (!parent.components.empty())
        parent.components.pop_back();
    return parent.Key();
}

FakeHost::FakeHost(host::MessageBoxPresenter* boxes) : boxes_(boxes) {
    AddDrive('C');
}

// Adding a drive again replaces its kind and its root entry, but leaves the entries below the root
// in place.
void FakeHost::AddDrive(char letter, DriveKind kind) {
    drives_[letter] = kind;
    Entry root;
    root.folder = true;
    entries_[std::string(1, letter) + ":"] = root;
}

// Makes the missing folders from the root down, so that no entry stands without its parents. A
// component that is already there stays as it is.
void FakeHost::AddFolder(const std::string& path) {
    const Place place = Resolve(path);
    // `written` stays empty here, as Key and MakeEntry read the components alone.
    Place partial{place.drive, {}, {}};
    for (const std::string& component : place.components) {
        partial.components.push_back(component);
        if (!Find(partial.Key())) {
            Entry folder;
            folder.folder = true;
            MakeEntry(partial, folder);
        }
    }
}

// A file put over an earlier entry replaces it whole: a read-only mark or a link there is gone.
void FakeHost::AddFile(const std::string& path, const std::string& content, bool dosProgram) {
    const Place place = Resolve(path);
    Place parent = place;
    parent.components.pop_back();
    AddFolder(parent.DosText());
    Entry file;
    file.content = content;
    file.dosProgram = dosProgram;
    // Resolve takes over the spelling of an entry it finds. With the old one erased, the second
    // Resolve keeps the new spelling: GAME.EXE replaced by game.exe is listed as game.exe.
    entries_.erase(place.Key());
    MakeEntry(Resolve(path), file);
}

// The entry must exist already: `at` throws std::out_of_range otherwise.
void FakeHost::SetReadOnly(const std::string& path) {
    entries_.at(Resolve(path).Key()).readOnly = true;
}

// The reason is kept by key beside the entries, so it can be set before the file is there;
// ForeignControl gives it once the path leads to a file.
void FakeHost::SetForeign(const std::string& path, const std::string& reason) {
    foreign_[Resolve(path).Key()] = reason;
}

// The name is checked with the same test that ClearFolder uses to pick the folders it may remove,
// so a leftover made here is one it will recognise.
void FakeHost::AddUnpackerLeftover(const std::string& path) {
    const Place place = Resolve(path);
    if (place.components.empty() || !host::IsStagingName(place.components.back()))
        throw std::invalid_argument("Not a name the unpacker gives its staging folder: " + path);
    AddFolder(path);
}

// A start is looked up by the first word of its command line, which need not be a path; the other
// operations go by the resolved key. A second call for the same pair replaces the number.
void FakeHost::FailOn(Operation operation, const std::string& path, HostErrorNumber number) {
    const std::string key =
        operation == Operation::Start ? host::ToUpperAscii(path) : Resolve(path).Key();
    failures_[{operation, key}] = number;
}

// StartProgram compares the first word as it stands, apart from case: a script for SETUP does not
// answer to C:\SETUP.EXE.
void FakeHost::ScriptProgram(const std::string& programWord, ScriptedProgram program) {
    scripts_[host::ToUpperAscii(programWord)] = std::move(program);
}

void FakeHost::SetProgramSearchPath(std::vector<std::string> folders) {
    programSearchPath_ = std::move(folders);
}

// A link counts even when its file has gone. A path on an unknown or unready drive throws instead
// of answering false.
bool FakeHost::Exists(const std::string& path) const {
    return Find(Resolve(path).Key()) != nullptr;
}

bool FakeHost::IsFolder(const std::string& path) const {
    const Entry* entry = Find(Resolve(path).Key());
    return entry && entry->folder;
}

// Links are followed; a folder, a missing path or a link that leads nowhere gives nothing.
std::optional<std::string> FakeHost::Content(const std::string& path) const {
    const std::optional<std::string> file = FinalFile(Resolve(path).Key());
    if (!file)
        return std::nullopt;
    return entries_.at(*file).content;
}

bool FakeHost::IsLink(const std::string& path) const {
    const Entry* entry = Find(Resolve(path).Key());
    return entry && entry->linkTo;
}

// Shows what ListFiles and ListDirectories leave out, hidden names among them. The order is by
// bytes, so B comes before a.
std::vector<std::string> FakeHost::Entries(const std::string& folder) const {
    std::vector<std::string> names = Children(Resolve(folder).Key());
    std::sort(names.begin(), names.end());
    return names;
}

// Turns a path into a drive and components. `components` takes the stored spelling where an entry
// exists, while `written` keeps the one asked for: with a folder Games, the path C:\GAMES\x gives
// Games and x beside GAMES and x. A missing entry is no error here; callers check for what they
// need.
FakeHost::Place FakeHost::Resolve(const std::string& path) const {
    const host::DosPathParts parts = host::SplitDosPath(path);
    Place place;
    place.drive = parts.drive.value_or(currentDrive_);
    const auto drive = drives_.find(place.drive);
    if (drive == drives_.end())
        throw HostError(HostErrorNumber::DeviceUnavailable, "No such drive: " + path);
    if (!drive->second.ready)
        throw HostError(HostErrorNumber::DeviceUnavailable, "Drive not ready: " + path);
    std::vector<std::string> base;
    // A relative path starts in the current directory of its own drive, not of the current drive,
    // and in the root if that drive has none set.
    if (!parts.rooted) {
        const auto current = currentDirectories_.find(place.drive);
        if (current != currentDirectories_.end())
            base = current->second;
    }
    const std::vector<std::string> wanted = host::NormalizeComponents(base, parts.components);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // Wildcards may stand in the last component, since Matching resolves its patterns here
        // too; a folder on the way must be named in full.
        if (i + 1 < wanted.size() && host::HasWildcards(wanted[i]))
            throw HostError(HostErrorNumber::BadFileName, "Bad file name: " + path);
        place.components.push_back(wanted[i]);
        place.written.push_back(wanted[i]);
        // The key covers the components up to this one, so each level is looked up in turn.
        if (const Entry* entry = Find(place.Key()))
            place.components.back() = entry->name;
    }
    return place;
}

// Errors of the path itself, such as an unknown drive, come before the scripted failure.
FakeHost::Place FakeHost::Resolve(const std::string& path, Operation operation) const {
    const Place place = Resolve(path);
    ThrowIfFailing(operation, place.Key(), path);
    return place;
}

// The key decides whether the call fails; `path` is the caller's text for the message.
void FakeHost::ThrowIfFailing(Operation operation, const std::string& key,
                              const std::string& path) const {
    const auto failure = failures_.find({operation, key});
    if (failure != failures_.end()) {
        throw HostError(failure->second, "Cannot use " + path + ": error " +
                                             std::to_string(static_cast<int>(failure->second)) +
                                             ", as the test asked");
    }
}

// A link does not count as a folder, and a file in the folder's place gives the same error as
// nothing at all.
void FakeHost::RequireFolder(const Place& place, const std::string& path) const {
    const Entry* entry = Find(place.Key());
    if (!entry || !entry->folder)
        throw HostError(HostErrorNumber::PathNotFound, "Path not found: " + path);
}

// A missing folder passes, so a caller that needs it to exist calls RequireFolder first.
void FakeHost::RequireWritableFolder(const std::string& folderKey, const std::string& what,
                                     const std::string& path) const {
    const Entry* entry = Find(folderKey);
    if (entry && entry->readOnly)
        throw HostError(HostErrorNumber::PermissionDenied, what + " " + path + ": it is read-only");
}

// The pointer leads into the map: it must not be used once its entry is erased.
const FakeHost::Entry* FakeHost::Find(const std::string& key) const {
    const auto entry = entries_.find(key);
    return entry == entries_.end() ? nullptr : &entry->second;
}

// Gives the key of the file at the end of the links, or the key itself for a plain file. Nothing
// comes back for a folder, a missing entry or a link whose file has gone.
std::optional<std::string> FakeHost::FinalFile(const std::string& key) const {
    std::string current = key;
    // The bound ends a ring of links. The first round looks at the entry itself, so a file behind
    // 39 links is still found and one behind 40 is not.
    for (int hops = 0; hops < 40; ++hops) {
        const Entry* entry = Find(current);
        if (!entry || entry->folder)
            return std::nullopt;
        if (!entry->linkTo)
            return current;
        current = *entry->linkTo;
    }
    return std::nullopt;
}

// Gives the stored names of the direct children, in the order of their keys.
std::vector<std::string> FakeHost::Children(const std::string& folderKey) const {
    std::vector<std::string> names;
    // The closing backslash keeps C:\GAMES2 out of the children of C:\GAMES.
    const std::string prefix = folderKey + "\\";
    // Keys with the same beginning lie together in the sorted map, so the walk can stop at the
    // first that differs.
    for (auto entry = entries_.lower_bound(prefix);
         entry != entries_.end() && entry->first.starts_with(prefix); ++entry) {
        // A further backslash marks a deeper entry: below C:\GAMES, the key C:\GAMES\A.TXT counts
        // and C:\GAMES\SUB\B.TXT does not.
        if (entry->first.find('\\', prefix.size()) == std::string::npos)
            names.push_back(entry->second.name);
    }
    return names;
}

// Throws a scripted listing failure of a folder above the last one when the path could not be
// followed without listing it. The last folder is left to Matching.
void FakeHost::RequireListingsOnTheWay(const Place& place, const std::string& path) const {
    Place at{place.drive, {}, {}};
    for (std::size_t i = 0; i + 1 < place.components.size(); ++i) {
        Place next = at;
        next.components.push_back(place.components[i]);
        const Entry* entry = Find(next.Key());
        // A name written just as it is stored is opened directly. With Games stored, GAMES has to
        // be searched for in its parent, and so does a name that is missing.
        if (!entry || entry->name != place.written[i])
            ThrowIfFailing(Operation::List, at.Key(), path);
        // The path ends here; Matching finds the folder missing and gives no matches.
        if (!entry || !entry->folder)
            return;
        at = next;
    }
}

// Gives the files that fit the pattern in its folder, sorted by bytes, without hidden names and
// folders. A missing folder gives no matches rather than an error; a scripted listing failure does
// throw, save for the plain name handled below.
std::vector<FakeHost::Place> FakeHost::Matching(const std::string& pattern, bool firstOnly) const {
    const Place place = Resolve(pattern);
    // A root has no last component to use as a pattern.
    if (place.components.empty())
        return {};
    RequireListingsOnTheWay(place, pattern);
    Place folder = place;
    folder.components.pop_back();
    folder.written.pop_back();
    const Entry* folderEntry = Find(folder.Key());
    if (!folderEntry || !folderEntry->folder)
        return {};
    const std::string& name = place.components.back();
    const host::DosPattern namePattern(name);
    if (failures_.contains({Operation::List, folder.Key()})) {
        // As the Linux host: the first file of a plain name is there without a listing when it
        // is a file as written.
        const Entry* entry = Find(place.Key());
        if (firstOnly && entry && !entry->folder && entry->name == place.written.back() &&
            !host::HasWildcards(name) && !IsHiddenName(name) && namePattern.Matches(name)) {
            return {place};
        }
        // The failure was found above under this same key, so this call throws and the listing
        // below is not reached.
        ThrowIfFailing(Operation::List, folder.Key(), pattern);
    }
    std::vector<std::string> names;
    for (const std::string& child : Children(folder.Key())) {
        Place entry = folder;
        entry.components.push_back(child);
        // A link whose file has gone is a file still, as deleting it removes the link alone.
        if (!IsHiddenName(child) && !Find(entry.Key())->folder && namePattern.Matches(child))
            names.push_back(child);
    }
    // Sorting comes before the cut to one match, so the first file is the same whatever order the
    // files were added in.
    std::sort(names.begin(), names.end());
    std::vector<Place> matches;
    for (const std::string& match : names) {
        Place entry = folder;
        entry.components.push_back(match);
        entry.written.push_back(match);
        matches.push_back(entry);
        if (firstOnly)
            break;
    }
    return matches;
}

// Stores the entry under its key and gives it the spelling that listings show. It replaces what
// stood there without a check and notes no change; both are left to the caller.
void FakeHost::MakeEntry(const Place& place, Entry entry) {
    entry.name = place.components.empty() ? std::string() : place.components.back();
    entries_[place.Key()] = std::move(entry);
}

// The answer is the bare stored name without its folder; no match and an empty pattern both give
// an empty text.
std::string FakeHost::FindFirstFile(const std::string& pattern) const {
    if (pattern.empty())
        return {};
    const std::vector<Place> matches = Matching(pattern, true);
    return matches.empty() ? std::string() : matches.front().components.back();
}

void FakeHost::DeleteFiles(const std::string& pattern) {
    // Called for its check alone: a Delete failure is scripted for the pattern as a whole, such as
    // C:\TMP\*.*, not for the files it matches.
    Resolve(pattern, Operation::Delete);
    // The matches are copies, so erasing entries in the loop below does not disturb them.
    const std::vector<Place> matches = Matching(pattern, false);
    if (matches.empty())
        throw HostError(HostErrorNumber::FileNotFound, "File not found: " + pattern);
    // As for a user whom file modes bind: a read-only folder gives up no file.
    RequireWritableFolder(matches.front().ParentKey(), "Cannot delete from", pattern);
    for (const Place& match : matches) {
        const Entry& entry = entries_.at(match.Key());
        // The first read-only file ends the deletion, with the earlier ones already gone: if B.TXT
        // is read-only among A.TXT, B.TXT and C.TXT, A.TXT is deleted and the other two stay. A
        // link goes whatever its file allows.
        if (!entry.linkTo && entry.readOnly) {
            throw HostError(HostErrorNumber::PathFileAccessError,
                            "Cannot delete " + match.DosText() + ": the file is read-only");
        }
        entries_.erase(match.Key());
        changes.push_back("delete " + match.DosText());
    }
}

// Makes one level; unlike AddFolder it wants the parent to exist.
void FakeHost::MakeDirectory(const std::string& path) {
    const Place place = Resolve(path, Operation::MakeDirectory);
    // This must come before the parent is worked out: a root is found here and refused, so the
    // component list is not empty below.
    if (Find(place.Key())) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot make folder " + path + ": it already exists");
    }
    Place parent = place;
    parent.components.pop_back();
    RequireFolder(parent, path);
    RequireWritableFolder(parent.Key(), "Cannot make folder in", path);
    Entry folder;
    folder.folder = true;
    MakeEntry(place, folder);
    changes.push_back("make " + place.DosText());
}

void FakeHost::RemoveDirectory(const std::string& path) {
    const Place place = Resolve(path, Operation::RemoveDirectory);
    // Links are dealt with before RequireFolder, which would refuse them as no folder.
    if (const Entry* entry = Find(place.Key());
        entry && entry->linkTo && !place.components.empty()) {
        // A link in a folder's place goes alone, whatever it leads to.
        RequireWritableFolder(place.ParentKey(), "Cannot remove folder from", path);
        entries_.erase(place.Key());
        changes.push_back("remove " + place.DosText());
        return;
    }
    RequireFolder(place, path);
    if (place.components.empty())
        throw HostError(HostErrorNumber::PathFileAccessError, "Cannot remove the root " + path);
    // Hidden names count here, so a folder can be refused as not empty though ListFiles shows
    // nothing in it.
    if (!Children(place.Key()).empty()) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove folder " + path + ": it is not empty");
    }
    // Removing a folder changes its parent, so the parent's read-only mark decides, not the
    // folder's own.
    RequireWritableFolder(place.ParentKey(), "Cannot remove folder from", path);
    entries_.erase(place.Key());
    changes.push_back("remove " + place.DosText());
}

// The first character is what counts, and an empty text changes nothing. An unready drive is
// accepted; the error comes when a path on it is resolved.
void FakeHost::ChangeDrive(const std::string& drive) {
    if (drive.empty())
        return;
    const std::optional<char> letter = host::DriveLetter(drive.front());
    if (!letter || !drives_.contains(*letter))
        throw HostError(HostErrorNumber::DeviceUnavailable, "No such drive: " + drive);
    currentDrive_ = *letter;
}

// Sets the directory of the path's drive and leaves the current drive alone: from C, changing to
// D:\DATA keeps C current, and D:X then means D:\DATA\X.
void FakeHost::ChangeDirectory(const std::string& path) {
    const Place place = Resolve(path);
    RequireFolder(place, path);
    currentDirectories_[place.drive] = place.components;
}

// A drive letter with nothing behind it resolves to the current directory of that drive.
std::string FakeHost::CurrentDirectory() const {
    return Resolve(std::string(1, currentDrive_) + ":").DosText();
}

// Read without Resolve, so an unready drive is listed with its state instead of throwing.
std::vector<host::DriveInfo> FakeHost::Drives() const {
    std::vector<host::DriveInfo> drives;
    for (const auto& [letter, kind] : drives_)
        drives.push_back({letter, std::string(1, letter), kind.ready});
    return drives;
}

// A drive alone, or a drive followed by a space and more text, gives that drive's current
// directory; what follows the space is ignored. Other paths must name an existing folder.
std::string FakeHost::DirectoryPath(const std::string& path) const {
    if (const std::optional<char> drive = host::DriveLetterOf(path);
        drive && (path.size() == 2 || path[2] == ' ')) {
        return Resolve(path.substr(0, 2)).DosText();
    }
    const Place place = Resolve(path);
    RequireFolder(place, path);
    return place.DosText();
}

bool FakeHost::IsDirectory(const std::string& path) const {
    const Entry* entry = Find(Resolve(path).Key());
    return entry && entry->folder;
}

// A missing folder is reported before a scripted listing failure. Links are left out, as they are
// no folders themselves.
std::vector<std::string> FakeHost::ListDirectories(const std::string& path) const {
    const Place place = Resolve(path);
    RequireFolder(place, path);
    ThrowIfFailing(Operation::List, place.Key(), path);
    std::vector<std::string> names;
    for (const std::string& name : Children(place.Key())) {
        Place child = place;
        child.components.push_back(name);
        if (!IsHiddenName(name) && Find(child.Key())->folder)
            names.push_back(name);
    }
    host::SortIgnoringCase(names);
    return names;
}

// Checks in the same order as ListDirectories, then gives the names in the folder that fit the
// pattern list, sorted without regard to case.
std::vector<std::string> FakeHost::ListFiles(const std::string& path,
                                             const std::string& patterns) const {
    const Place place = Resolve(path);
    RequireFolder(place, path);
    ThrowIfFailing(Operation::List, place.Key(), path);
    const host::DosPatternList wanted(patterns);
    std::vector<std::string> names;
    for (const std::string& name : Children(place.Key())) {
        Place child = place;
        child.components.push_back(name);
        // A link counts as the file it leads to, so one whose file has gone is not listed.
        if (IsHiddenName(name) || !FinalFile(child.Key()))
            continue;
        if (wanted.Matches(name))
            names.push_back(name);
    }
    host::SortIgnoringCase(names);
    return names;
}

// Does the writing for the three text file calls, which have checked for a scripted failure
// before. `replace` lets the text go through a link to its file; without it a link is refused.
void FakeHost::Write(const Place& place, const std::string& path,
                     const std::vector<std::string>& lines, bool replace) {
    Place parent = place;
    // Checked before pop_back, which needs a component to remove.
    if (parent.components.empty())
        throw HostError(HostErrorNumber::PathFileAccessError, "Cannot write " + path);
    parent.components.pop_back();
    RequireFolder(parent, path);
    // `existing` is what stands at the path itself and `file` the end of its links. They differ
    // for a link: one whose file has gone has an entry and no file.
    const Entry* existing = Find(place.Key());
    const std::optional<std::string> file = FinalFile(place.Key());
    if (existing && existing->folder) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot write " + path + ": it is a folder");
    }
    if (existing && existing->linkTo && !replace) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot write " + path + ": it is a link, and a new file is never " +
                            "written through one");
    }
    // The mark of the file at the end of the links counts, not that of the link.
    if (file && entries_.at(*file).readOnly) {
        throw HostError(HostErrorNumber::PermissionDenied,
                        "Cannot write " + path + ": it is read-only");
    }
    // A link keeps leading where it did: the new text goes into its file, in that file's folder.
    if (!file)
        RequireWritableFolder(parent.Key(), "Cannot write in the folder of", path);
    // Built before the map is touched, so an exception here leaves the old content in place.
    std::string text = host::TextOfLines(lines, path);
    if (file) {
        // Just the content changes: the entry keeps its name and its marks.
        entries_.at(*file).content = std::move(text);
    } else {
        // A link that leads nowhere gives its place to the new file.
        Entry made;
        made.content = std::move(text);
        entries_.erase(place.Key());
        MakeEntry(place, made);
    }
    // The path that was asked for is noted, even when the text went into the file behind a link.
    changes.push_back("write " + place.DosText());
}

// An existing plain file is overwritten here as well; the difference from ReplaceTextFile lies in
// links and in the operation a test can make fail.
void FakeHost::WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
    Write(Resolve(path, Operation::Write), path, lines, false);
}

void FakeHost::ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines) {
    Write(Resolve(path, Operation::Replace), path, lines, true);
}

std::vector<std::string> FakeHost::ReadTextFile(const std::string& path,
                                                std::size_t lineLimit) const {
    const Place place = Resolve(path, Operation::Read);
    Place parent = place;
    // A root stays its own parent, passes as a folder and is then refused below as no file.
    if (!parent.components.empty())
        parent.components.pop_back();
    RequireFolder(parent, path);
    const Entry* entry = Find(place.Key());
    if (entry && entry->folder) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot read " + path + ": it is a folder");
    }
    // A missing folder was reported above as PathNotFound; a missing file, or a link that leads
    // nowhere, is FileNotFound.
    const std::optional<std::string> file = FinalFile(place.Key());
    if (!file)
        throw HostError(HostErrorNumber::FileNotFound, "File not found: " + path);
    return host::LinesOfTextFile(entries_.at(*file).content, lineLimit, path);
}

// The upper-case full path serves as the reference, so the folder is found again after a change of
// drive or directory.
host::Host::Folder FakeHost::CurrentFolder() const {
    const Place here = Resolve(std::string(1, currentDrive_) + ":");
    return Folder(host::ToUpperAscii(here.DosText()), here.DosText());
}

void FakeHost::ReplaceTextFileIn(const Folder& folder, const std::string& name,
                                 const std::vector<std::string>& lines) {
    const std::string path = host::JoinDosPath(folder.DosText(), name);
    // The name is put on the folder's place without going through Resolve, so nothing else would
    // catch a path or a step upwards in it.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos) {
        throw HostError(HostErrorNumber::BadFileName, "Bad file name: " + path);
    }
    // The reference leads back to the folder whatever its DOS text says.
    const Place folderPlace = Resolve(folder.Reference());
    RequireFolder(folderPlace, path);
    Place place = folderPlace;
    place.components.push_back(name);
    // Takes over the stored spelling, as Resolve does for a whole path.
    if (const Entry* entry = Find(place.Key()))
        place.components.back() = entry->name;
    ThrowIfFailing(Operation::Replace, place.Key(), path);
    Write(place, path, lines, true);
}

// Deletes the files of a folder, then the unpacker's staging folders in it, then the folder. These
// are separate steps: when a later one throws, what the earlier ones removed stays removed.
void FakeHost::ClearFolder(const std::string& path) {
    if (Resolve(path).components.empty()) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove the root folder " + path);
    }
    // A link is removed alone, before anything is deleted, so what it leads to keeps its content.
    if (IsLink(path)) {
        RemoveDirectory(path);
        return;
    }
    // A path where nothing stands passes here and ends at the check for files below.
    if (Exists(path) && !IsFolder(path))
        throw HostError(HostErrorNumber::PathNotFound, "Cannot clear " + path + ": not a folder");
    const std::string files = host::JoinDosPath(path, "*.*");
    // A folder without a matching visible file is left standing, along with any subfolders.
    if (FindFirstFile(files).empty())
        return;
    DeleteFiles(files);
    const Place place = Resolve(path);
    for (const std::string& name : Children(place.Key())) {
        Place child = place;
        child.components.push_back(name);
        // The unpacker makes a real folder; a link or a file of that name is someone else's.
        if (!host::IsStagingName(name) || !Find(child.Key())->folder)
            continue;
        const std::string key = child.Key();
        // The folder goes with what lies below it. The backslash after the key spares a neighbour
        // whose name merely begins the same way.
        std::erase_if(entries_, [&](const auto& entry) {
            return entry.first == key || entry.first.starts_with(key + "\\");
        });
        changes.push_back("remove " + child.DosText());
    }
    // Other subfolders and hidden files were not touched, and with one of them left this throws as
    // not empty.
    RemoveDirectory(path);
}

// Gives the upper-case key of the program's file, with links followed. A word with a path is
// looked for in that one folder, a bare name in the current directory and then in the search path.
std::string FakeHost::FindProgram(const std::string& programWord) const {
    std::vector<std::string> folders;
    std::string name = programWord;
    if (programWord.find_first_of("\\/:") != std::string::npos) {
        const Place place = Resolve(programWord);
        if (place.components.empty())
            throw HostError(HostErrorNumber::FileNotFound, "Program " + programWord + " not found");
        name = place.written.back();
        Place folder = place;
        folder.components.pop_back();
        folders.push_back(folder.DosText());
    } else {
        folders.push_back(CurrentDirectory());
        folders.insert(folders.end(), programSearchPath_.begin(), programSearchPath_.end());
    }
    std::vector<std::string> names = {name};
    // A name with a dot is tried as it stands; others are tried bare first and then with each
    // program extension.
    if (name.find('.') == std::string::npos) {
        for (const char* extension : host::kDosProgramExtensions)
            names.push_back(name + extension);
    }
    // Folders form the outer loop, so a match by extension in an earlier folder wins over the bare
    // name in a later one.
    for (const std::string& folder : folders) {
        for (const std::string& candidate : names) {
            if (const std::optional<std::string> file =
                    FinalFile(Resolve(host::JoinDosPath(folder, candidate)).Key()))
                return *file;
        }
    }
    throw HostError(HostErrorNumber::FileNotFound, "Program " + programWord + " not found");
}

// Records the start, then takes the program from its script or, without one, asks that its file
// exists. Nothing runs beyond the scripted work.
int FakeHost::StartProgram(const std::string& commandLine, host::WindowStyle style,
                           host::ErrorOutput errors, host::TaskFollowUp followUp) {
    const std::vector<std::string> words = host::SplitCommandLine(commandLine);
    const std::string word = words.empty() ? std::string() : host::ToUpperAscii(words.front());
    // Noted before the checks, so a start that fails shows in `started` too.
    started.push_back({commandLine, CurrentDirectory(), style, errors, followUp});
    ThrowIfFailing(Operation::Start, word, commandLine);

    if (word.empty())
        throw HostError(HostErrorNumber::BadFileName, "Empty command line");
    ScriptedProgram program;
    // A script stands in for the file: the program need not exist on a drive. The copy stays whole
    // even if the work scripts the same word again.
    if (const auto script = scripts_.find(word); script != scripts_.end())
        program = script->second;
    else
        FindProgram(words.front());
    // The work runs to its end before this call returns and may change this host's files.
    if (program.work)
        program.work(*this, commandLine);
    const int task = nextTask_++;
    // A task is kept if it hangs or is awaited. The others get a number as well, but WaitForTask
    // and StopTask do not know it.
    if (program.hangs || followUp == host::TaskFollowUp::Awaited)
        tasks_[task] = {std::move(program), followUp};
    return task;
}

// No time passes: the limit is noted for the test, a hanging program gives nothing at once and
// stays, and another gives its end and is forgotten, so a second wait for it throws.
std::optional<host::TaskEnd> FakeHost::WaitForTask(int task, std::chrono::milliseconds limit) {
    waitLimits.push_back(limit);
    const auto found = tasks_.find(task);
    if (found == tasks_.end())
        throw std::logic_error("No such task: " + std::to_string(task));
    if (found->second.program.hangs)
        return std::nullopt;
    // Copied first, as erasing destroys the task that holds it.
    const host::TaskEnd end = found->second.program.end;
    tasks_.erase(found);
    return end;
}

// Ends a task whether it hangs or not, with the end its script gives, and forgets it.
host::TaskEnd FakeHost::StopTask(int task) {
    const auto found = tasks_.find(task);
    if (found == tasks_.end())
        throw std::logic_error("No such task: " + std::to_string(task));
    stopped.push_back(task);
    host::TaskEnd end = found->second.program.end;
    tasks_.erase(found);
    return end;
}

// Counts the kept tasks that have been neither waited for to their end nor stopped.
std::size_t FakeHost::TaskCount() const {
    return tasks_.size();
}

namespace {

// The Linux host keeps a lock as a file in its prefix: a name that could lead out of it is
// refused.
void RequireLockName(const std::string& name) {
    if (name.empty() || name.starts_with('.') || name.find('/') != std::string::npos)
        throw HostError(HostErrorNumber::BadFileName, "Bad lock name: " + name);
}

// Holds a name in the lock map for as long as it lives. The shared pointer keeps the map alive, so
// the destructor can still take the name out when the host has gone first.
class FakeLock final : public host::HostLock {
public:
    FakeLock(std::shared_ptr<std::map<std::string, std::string>> held, std::string name)
        : held_(std::move(held)), name_(std::move(name)) {}
    ~FakeLock() override { held_->erase(name_); }

private:
    std::shared_ptr<std::map<std::string, std::string>> held_;
    std::string name_;
};

}  // namespace

std::unique_ptr<host::HostLock> FakeHost::TryLock(const std::string& name,
                                                  const std::string& note) {
    RequireLockName(name);
    // emplace changes nothing for a name already held, so a refused attempt leaves the holder's
    // note as it was.
    if (!heldLocks->emplace(name, note).second)
        return nullptr;
    return std::make_unique<FakeLock>(heldLocks, name);
}

// A lock held with an empty note looks the same as one that is not held.
std::optional<std::string> FakeHost::LockNote(const std::string& name) const {
    RequireLockName(name);
    const auto held = heldLocks->find(name);
    if (held == heldLocks->end() || held->second.empty())
        return std::nullopt;
    return held->second;
}

// Scripted programs end when the test says; none of them is watched after its start.
std::vector<std::string> FakeHost::TakeTaskFailures() {
    return {};
}

// The notice is dropped, since TakeTaskFailures has no failure to announce.
void FakeHost::NotifyTaskFailures(std::function<void()> /*notice*/) {}

bool FakeHost::IsDosProgram(const std::string& programPath) const {
    try {
        // FindProgram gives the key of an existing file, so `at` finds it; for a link the mark of
        // its file is read.
        return entries_.at(FindProgram(programPath)).dosProgram;
    } catch (const HostError&) {
        return false;  // no program at all: starting it says why
    }
}

// Judges the path and not whether something is there. Names are tested in their stored spelling
// where an entry exists.
bool FakeHost::DosCanOpen(const std::string& path) const {
    try {
        const Place place = Resolve(path);
        // Z: is DOSBox's own drive.
        return place.drive != 'Z' && drives_.at(place.drive).dosReaches &&
               std::all_of(place.components.begin(), place.components.end(),
                           [](const std::string& name) {
                               return host::IsShortName(name) && !host::IsDosDeviceName(name);
                           }) &&
               place.DosText().size() <= host::kDosPathLimit;
    } catch (const HostError&) {
        return false;
    }
}

// Of the two, the entry made is a link, so later changes to the source's content show through the
// target. The source is checked before the target.
void FakeHost::LinkOrCopyFile(const std::string& source, const std::string& target) {
    const Place from = Resolve(source, Operation::Link);
    if (const Entry* entry = Find(from.Key()); entry && entry->folder) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot use " + source + ": it is a folder");
    }
    const std::optional<std::string> file = FinalFile(from.Key());
    if (!file)
        throw HostError(HostErrorNumber::FileNotFound, "Cannot open " + source);
    const Place place = Resolve(target, Operation::Link);
    Place parent = place;
    parent.components.pop_back();
    RequireFolder(parent, target);
    if (Find(place.Key())) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot make " + target + ": it already exists");
    }
    // As for a user whom file modes bind.
    RequireWritableFolder(parent.Key(), "Cannot make", target);
    Entry link;
    // The link leads to the final file and not to `source`, so removing a link that was used as
    // the source does not break it.
    link.linkTo = *file;
    MakeEntry(place, link);
    changes.push_back("link " + place.DosText());
}

// Compares the ends of the links, so a link and its file are the same. Folders and missing files
// give false, even against themselves.
bool FakeHost::SameFile(const std::string& first, const std::string& second) const {
    try {
        const std::optional<std::string> a = FinalFile(Resolve(first).Key());
        const std::optional<std::string> b = FinalFile(Resolve(second).Key());
        return a && b && *a == *b;
    } catch (const HostError&) {
        return false;
    }
}

void FakeHost::SetNativeFolder(char letter, const std::string& nativeFolder) {
    nativeFolders_[host::ToUpperAscii(letter)] = nativeFolder;
}

// Native paths as plain text: no links and no working folder, so only absolute paths under a
// drive's native folder reach a file.
std::string FakeHost::DosPathOfNative(const std::string& nativePath) const {
    std::optional<char> best;
    std::size_t bestLength = 0;
    for (const auto& [letter, folder] : nativeFolders_) {
        // The closing slash keeps /data/games2 from matching /data/games.
        const std::string root = folder.ends_with('/') ? folder : folder + "/";
        if (nativePath.starts_with(root) && (!best || root.size() > bestLength)) {
            best = letter;
            bestLength = root.size();
        }
    }
    if (!best) {
        throw HostError(HostErrorNumber::PathNotFound,
                        "No drive of Cartivo reaches " + nativePath + ".");
    }
    std::string dos = std::string(1, *best) + ":";
    std::string rest = nativePath.substr(bestLength);
    // DOS text splits there, so it would name another file.
    if (rest.find('\\') != std::string::npos) {
        throw HostError(HostErrorNumber::BadFileName,
                        nativePath + " has a backslash in a name, which a DOS path cannot carry.");
    }
    std::replace(rest.begin(), rest.end(), '/', '\\');
    dos += "\\" + rest;
    const Entry* entry = Find(Resolve(dos).Key());
    if (!entry)
        throw HostError(HostErrorNumber::FileNotFound,
                        "Cartivo cannot find the file " + nativePath + ".");
    if (entry->folder)
        throw HostError(HostErrorNumber::BadFileName, nativePath + " is a folder.");
    // The text keeps the spelling of the native path, even where the entry is stored in another
    // case.
    return dos;
}

// Links are not followed, so a link and its file have different identities; a path with no entry
// has one too.
std::string FakeHost::FileIdentity(const std::string& path) const {
    return Resolve(path).Key();
}

// The reason belongs to the path itself and not to the end of a link, and is held back while the
// path leads to no file.
std::optional<std::string> FakeHost::ForeignControl(const std::string& path) const {
    const std::string key = Resolve(path).Key();
    const auto found = foreign_.find(key);
    if (found == foreign_.end() || !FinalFile(key))
        return std::nullopt;
    return found->second;
}

// Without a presenter the box counts as answered with OK, so a test does not wait for a person.
int FakeHost::MessageBox(const std::string& text, int style, const std::string& title) {
    return boxes_ ? boxes_->Show(text, style, title) : host::box::PressedOk;
}

// Counts the request and returns, so the test can go on and look at the count.
void FakeHost::EndProgram() {
    ++endCount;
}

}  // namespace cartivo::test
