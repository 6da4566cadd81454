// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/end_reports.h"
#include "host/host.h"
#include "host/host_setup.h"

namespace cartivo::host {

// A DOS path as the Windows host found it: its drive and names, spelt as the drive spells
// those that exist.
struct WindowsLocation {
    char drive = 'C';
    std::vector<std::string> components;

    std::string DosText() const;
    std::wstring Native() const;
};

// The host on Windows: the system's own drive letters, DOS programs in DOSBox.
class WindowsHost final : public Host {
public:
    explicit WindowsHost(HostSetup setup);
    ~WindowsHost() override;

    std::string FindFirstFile(const std::string& pattern) const override;
    void DeleteFiles(const std::string& pattern) override;
    void MakeDirectory(const std::string& path) override;
    void RemoveDirectory(const std::string& path) override;
    bool IsLink(const std::string& path) const override;

    void ChangeDrive(const std::string& drive) override;
    void ChangeDirectory(const std::string& path) override;
    std::string CurrentDirectory() const override;

    std::vector<DriveInfo> Drives() const override;
    std::string DirectoryPath(const std::string& path) const override;
    bool IsDirectory(const std::string& path) const override;
    std::vector<std::string> ListDirectories(const std::string& path) const override;
    std::vector<std::string> ListFiles(const std::string& path,
                                       const std::string& patterns) const override;

    void WriteTextFile(const std::string& path, const std::vector<std::string>& lines) override;
    void ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines) override;
    using Host::ReadTextFile;
    std::vector<std::string> ReadTextFile(const std::string& path,
                                          std::size_t lineLimit) const override;
    Folder CurrentFolder() const override;
    void ReplaceTextFileIn(const Folder& folder, const std::string& name,
                           const std::vector<std::string>& lines) override;
    void ClearFolder(const std::string& path) override;

    int StartProgram(const std::string& commandLine, WindowStyle style, ErrorOutput errors,
                     TaskFollowUp followUp) override;
    std::optional<TaskEnd> WaitForTask(int task, std::chrono::milliseconds limit) override;
    TaskEnd StopTask(int task) override;
    std::size_t TaskCount() const override;
    std::vector<std::string> TakeTaskFailures() override;
    void NotifyTaskFailures(std::function<void()> notice) override;

    bool IsDosProgram(const std::string& programPath) const override;
    bool DosCanOpen(const std::string& path) const override;
    void LinkOrCopyFile(const std::string& source, const std::string& target) override;
    bool SameFile(const std::string& first, const std::string& second) const override;

    // A file <lock folder>\<name>.lock, which holds the holder's note.
    std::unique_ptr<HostLock> TryLock(const std::string& name, const std::string& note) override;
    std::optional<std::string> LockNote(const std::string& name) const override;

    std::string DosPathOfNative(const std::string& nativePath) const override;
    std::string FileIdentity(const std::string& path) const override;
    std::optional<std::string> ForeignControl(const std::string& path) const override;

private:
    struct Task;

    WindowsLocation Resolve(const std::string& path) const;
    // The native path of the program that the word names, found as DOS finds it.
    std::optional<std::wstring> FindProgram(const std::string& word) const;
    // Starts the DOS program at the native path in DOSBox; `tail` is the command tail as DOS
    // takes it.
    int StartDosProgram(const std::wstring& program, const std::string& programWord,
                        std::string_view tail, TaskFollowUp followUp);
    std::filesystem::path LockFile(const std::string& name) const;
    TaskEnd EndOf(Task& task, bool stopped);
    void ForgetEndedDetachedTasks() const;

    std::filesystem::path lockFolder_;
    // Where DOSBox's run files are written: the lock folder, of the user alone.
    std::filesystem::path runFolder_;
    // The folder the launcher started in, which holds Cartivo.ini and the user's dosbox.conf.
    std::wstring startFolder_;
    char currentDrive_ = 'C';
    std::array<std::vector<std::string>, 26> currentComponents_;

    mutable std::mutex tasksMutex_;
    mutable std::map<int, std::unique_ptr<Task>> tasks_;
    int nextTask_ = 1;
    // Shared with the watchers of DOSBox runs, which may outlive the host.
    std::shared_ptr<EndReports> failures_ = std::make_shared<EndReports>();
};

}  // namespace cartivo::host
