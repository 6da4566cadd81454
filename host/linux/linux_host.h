// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/dos_pattern.h"
#include "host/end_reports.h"
#include "host/host.h"
#include "host/host_setup.h"
#include "host/linux/drive_map.h"
#include "host/linux/program_start.h"
#include "host/linux/task_table.h"

namespace cartivo::host {

// The host on Linux: drive letters mapped through a prefix folder, DOS programs in DOSBox.
class LinuxHost final : public Host {
public:
    explicit LinuxHost(HostSetup setup);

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

    // A file <prefix>/<name>.lock, which holds the holder's note.
    std::unique_ptr<HostLock> TryLock(const std::string& name, const std::string& note) override;
    std::optional<std::string> LockNote(const std::string& name) const override;

    std::string DosPathOfNative(const std::string& nativePath) const override;
    std::string FileIdentity(const std::string& path) const override;
    std::optional<std::string> ForeignControl(const std::string& path) const override;

    DriveMap& drives() { return drives_; }
    const TaskTable& tasks() const { return tasks_; }

private:
    // The file of the lock of that name; a name that could lead out of the prefix is refused.
    std::filesystem::path LockFile(const std::string& name) const;
    std::vector<std::filesystem::path> MatchingFiles(const std::string& pattern,
                                                     bool firstOnly) const;
    // Deletes the ordinary files of the open folder that match the pattern, listed and deleted
    // through that one descriptor; how many it deleted. `shown` names the files for messages.
    std::size_t DeleteFilesAt(int folder, const DosPattern& pattern, const std::string& shown);

    DriveMap drives_;
    // Filled by the tasks' watcher, so it outlives the task table.
    EndReports endReports_;
    TaskTable tasks_;
    ProgramStarter starter_;
};

}  // namespace cartivo::host
