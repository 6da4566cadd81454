// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "host/host.h"
#include "host/host_error.h"

namespace cartivo::test {

class FakeHost;

// How a started program behaves, written by the test before the start.
struct ScriptedProgram {
    // The program's own work, done at its start: an unpacker writes its files here.
    std::function<void(FakeHost& host, const std::string& commandLine)> work;
    host::TaskEnd end;
    // Still running at every wait, until it is stopped.
    bool hangs = false;
};

// One StartProgram call as the host received it.
struct StartedProgram {
    std::string commandLine;
    std::string directory;  // the current directory at the start
    host::WindowStyle style = host::WindowStyle::Normal;
    host::ErrorOutput errors = host::ErrorOutput::Inherit;
    host::TaskFollowUp followUp = host::TaskFollowUp::Detached;
};

// The host operations that a test can make fail on a path. List fails where the folder's
// listing is needed, as in a folder that may be entered but not read: a search of a pattern in
// it, or of a name not there as written, a listing of it, and a delete in it.
enum class Operation {
    Write,
    Replace,
    Read,
    MakeDirectory,
    RemoveDirectory,
    Delete,
    Link,
    Start,
    List
};

// A host whose drives, folders and files live in memory, in the manner of a recording virtual
// file system: what the launcher changed is logged, started programs are recorded and end as
// scripted, and failures come where the test asks for them. Names ignore letter case and keep
// the spelling they were made with; names that begin with a dot are hidden, as on the Linux
// host. Paths given to the set-up calls are full DOS paths. It is the launcher's desktop too,
// for tests without a window: boxes go to the presenter, and ends are counted.
class FakeHost final : public host::Host, public host::Desktop {
public:
    // Drive C:, empty and current, at its root. Boxes go to the presenter, which must outlive
    // the host; without one every box is answered OK.
    explicit FakeHost(host::MessageBoxPresenter* boxes = nullptr);

    // Set-up, as a person would have left the machine.
    struct DriveKind {
        bool ready = true;
        bool dosReaches = true;  // DOS programs see the drive
    };
    void AddDrive(char letter, DriveKind kind);
    void AddDrive(char letter) { AddDrive(letter, DriveKind{}); }
    // Makes the folder and every missing one above it.
    void AddFolder(const std::string& path);
    // Writes the file, making its folders; a DOS program when dosProgram is set.
    void AddFile(const std::string& path, const std::string& content, bool dosProgram = false);
    // The native folder that holds the drive's files, for the native paths the desktop hands
    // over; a drive without one reaches none.
    void SetNativeFolder(char letter, const std::string& nativeFolder);
    void SetReadOnly(const std::string& path);
    // A file that another user could have written or replaced, for the reason given.
    void SetForeign(const std::string& path, const std::string& reason);
    // A folder that the unpacker we ship leaves behind when it is killed part way.
    void AddUnpackerLeftover(const std::string& path);
    // Makes every later call of the operation on the path fail with the error. Paths are
    // compared as the host resolves them; for Start it is the program word of the command.
    void FailOn(Operation operation, const std::string& path, host::HostErrorNumber number);
    // The program word's behaviour (letter case ignored). A program word without a script
    // starts when it names a file as the Linux host looks for one (see SetProgramSearchPath),
    // and ends at once with code 0.
    void ScriptProgram(const std::string& programWord, ScriptedProgram program);
    // The folders, full DOS paths, in which a program word without a folder is looked for after
    // the current directory, as the Linux host looks in the folders of PATH.
    void SetProgramSearchPath(std::vector<std::string> folders);

    // Inspection, as the test sees the machine afterwards.
    bool Exists(const std::string& path) const;
    bool IsFolder(const std::string& path) const;
    // The content of the file or of the file a link leads to; nothing when there is none.
    std::optional<std::string> Content(const std::string& path) const;
    bool IsLink(const std::string& path) const override;
    // Every entry of the folder, hidden ones too, as spelt, in byte order.
    std::vector<std::string> Entries(const std::string& folder) const;

    // The locks held, by name with their holders' notes, by this host or, as a test puts them
    // there, by another launcher on the same drives. Shared with the locks handed out, which may
    // outlive the host.
    std::shared_ptr<std::map<std::string, std::string>> heldLocks =
        std::make_shared<std::map<std::string, std::string>>();

    // Each change of the file system, in order: "write C:\CARTIVO.INI", "make C:\CV.TMP",
    // "delete C:\CV.TMP\GAME.BIN", "remove C:\CV.TMP", "link C:\CV.TMP\GAME.BIN".
    std::vector<std::string> changes;
    std::vector<StartedProgram> started;
    std::vector<int> stopped;
    std::vector<std::chrono::milliseconds> waitLimits;
    int endCount = 0;

    // The host interface.
    std::string FindFirstFile(const std::string& pattern) const override;
    void DeleteFiles(const std::string& pattern) override;
    void MakeDirectory(const std::string& path) override;
    void RemoveDirectory(const std::string& path) override;
    void ChangeDrive(const std::string& drive) override;
    void ChangeDirectory(const std::string& path) override;
    std::string CurrentDirectory() const override;
    std::vector<host::DriveInfo> Drives() const override;
    std::string DirectoryPath(const std::string& path) const override;
    bool IsDirectory(const std::string& path) const override;
    std::vector<std::string> ListDirectories(const std::string& path) const override;
    std::vector<std::string> ListFiles(const std::string& path,
                                       const std::string& patterns) const override;
    void WriteTextFile(const std::string& path, const std::vector<std::string>& lines) override;
    void ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines) override;
    using host::Host::ReadTextFile;
    std::vector<std::string> ReadTextFile(const std::string& path,
                                          std::size_t lineLimit) const override;
    Folder CurrentFolder() const override;
    void ReplaceTextFileIn(const Folder& folder, const std::string& name,
                           const std::vector<std::string>& lines) override;
    void ClearFolder(const std::string& path) override;
    int StartProgram(const std::string& commandLine, host::WindowStyle style,
                     host::ErrorOutput errors, host::TaskFollowUp followUp) override;
    std::optional<host::TaskEnd> WaitForTask(int task, std::chrono::milliseconds limit) override;
    host::TaskEnd StopTask(int task) override;
    std::size_t TaskCount() const override;
    std::vector<std::string> TakeTaskFailures() override;
    void NotifyTaskFailures(std::function<void()> notice) override;
    bool IsDosProgram(const std::string& programPath) const override;
    bool DosCanOpen(const std::string& path) const override;
    void LinkOrCopyFile(const std::string& source, const std::string& target) override;
    bool SameFile(const std::string& first, const std::string& second) const override;
    std::unique_ptr<host::HostLock> TryLock(const std::string& name,
                                            const std::string& note) override;
    std::optional<std::string> LockNote(const std::string& name) const override;
    std::string DosPathOfNative(const std::string& nativePath) const override;
    std::string FileIdentity(const std::string& path) const override;
    std::optional<std::string> ForeignControl(const std::string& path) const override;
    int MessageBox(const std::string& text, int style, const std::string& title) override;
    void EndProgram() override;

private:
    // A place on a drive: its letter and its components as spelt where entries exist.
    struct Place {
        char drive = 'C';
        std::vector<std::string> components;
        std::vector<std::string> written;  // each component as the path gave it
        std::string Key() const;           // upper case, the map's key: "C:", "C:\CV.TMP"
        std::string DosText() const;       // "C:\" at a root
        std::string ParentKey() const;
    };
    struct Entry {
        std::string name;  // as spelt when it was made
        bool folder = false;
        std::string content;
        std::optional<std::string> linkTo;  // the key of the file a link leads to
        // A read-only folder takes no new entry and gives none away.
        bool readOnly = false;
        bool dosProgram = false;
    };
    struct Task {
        ScriptedProgram program;
        host::TaskFollowUp followUp = host::TaskFollowUp::Detached;
    };

    Place Resolve(const std::string& path) const;
    Place Resolve(const std::string& path, Operation operation) const;
    void ThrowIfFailing(Operation operation, const std::string& key, const std::string& path) const;
    void RequireFolder(const Place& place, const std::string& path) const;
    const Entry* Find(const std::string& key) const;
    // The key of the file the entry leads to, through links; nothing when it leads nowhere.
    std::optional<std::string> FinalFile(const std::string& key) const;
    // Ordinary files and links of the folder whose names match, in byte order; with firstOnly,
    // the first one alone.
    std::vector<Place> Matching(const std::string& pattern, bool firstOnly) const;
    // Throws where a folder on the way to the place has a failing listing and the listing is
    // needed: the next name is not there as written.
    void RequireListingsOnTheWay(const Place& place, const std::string& path) const;
    std::vector<std::string> Children(const std::string& folderKey) const;
    // Writes over the file where it lies; `replace` writes through a link into its file, or in
    // the place of a link that leads nowhere, where a plain write refuses any link.
    void Write(const Place& place, const std::string& path, const std::vector<std::string>& lines,
               bool replace);
    // Refuses a new entry in, or the removal of one from, a read-only folder.
    void RequireWritableFolder(const std::string& folderKey, const std::string& what,
                               const std::string& path) const;
    // The key of the file the program word names, looked for as the Linux host looks: the word
    // as written, then with .COM, .EXE and .BAT when it has no extension, in its own folder
    // when it names one, else in the current directory and then the search path's folders.
    std::string FindProgram(const std::string& programWord) const;
    void MakeEntry(const Place& place, Entry entry);

    host::MessageBoxPresenter* boxes_;
    std::map<char, DriveKind> drives_;
    std::map<char, std::string> nativeFolders_;
    std::map<std::string, Entry> entries_;        // by Place::Key, drive roots too
    std::map<std::string, std::string> foreign_;  // by Place::Key: why another could write it
    char currentDrive_ = 'C';
    std::map<char, std::vector<std::string>> currentDirectories_;
    std::map<std::pair<Operation, std::string>, host::HostErrorNumber> failures_;
    std::map<std::string, ScriptedProgram> scripts_;
    std::vector<std::string> programSearchPath_;
    std::map<int, Task> tasks_;
    int nextTask_ = 1;
};

}  // namespace cartivo::test
