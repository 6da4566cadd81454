#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/linux/drive_map.h"
#include "host/linux/program_start.h"
#include "host/linux/task_table.h"

namespace cartivo::host {

// The host on Linux: drive letters mapped through a prefix folder, DOS programs in DOSBox.
class LinuxHost final : public Host {
public:
    explicit LinuxHost(std::filesystem::path prefix = DriveMap::DefaultPrefix(),
                       std::vector<std::filesystem::path> programFolders = {OwnProgramFolder()});

    std::string FindFirstFile(const std::string& pattern) override;
    void DeleteFiles(const std::string& pattern) override;
    void MakeDirectory(const std::string& path) override;
    void RemoveDirectory(const std::string& path) override;

    void ChangeDrive(const std::string& drive) override;
    void ChangeDirectory(const std::string& path) override;
    std::string CurrentDirectory() override;

    std::vector<DriveInfo> Drives() override;
    std::string DirectoryPath(const std::string& path) override;
    std::vector<std::string> ListDirectories(const std::string& path) override;
    std::vector<std::string> ListFiles(const std::string& path,
                                       const std::string& patterns) override;

    void WriteTextFile(const std::string& path, const std::vector<std::string>& lines) override;
    void ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines) override;
    std::vector<std::string> ReadTextFile(const std::string& path) override;

    int StartProgram(const std::string& commandLine, WindowStyle style,
                     ErrorOutput errors = ErrorOutput::Inherit,
                     TaskFollowUp followUp = TaskFollowUp::Awaited) override;
    std::optional<TaskEnd> WaitForTask(int task, std::chrono::milliseconds limit) override;
    void StopTask(int task) override;

    int MessageBox(const std::string& text, int style, const std::string& title) override;
    void EndProgram() override;

    // The UI installs its message boxes and its way of ending; the presenter must outlive us.
    void SetMessageBoxPresenter(MessageBoxPresenter* presenter) { presenter_ = presenter; }
    void SetProgramEnd(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }

    std::filesystem::path NativePath(const std::string& dosPath) const;
    DriveMap& drives() { return drives_; }
    const TaskTable& tasks() const { return tasks_; }

private:
    std::vector<std::filesystem::path> MatchingFiles(const std::string& pattern,
                                                     bool firstOnly) const;

    DriveMap drives_;
    TaskTable tasks_;
    ProgramStarter starter_;
    MessageBoxPresenter* presenter_ = nullptr;
    std::function<void()> endProgram_;
};

}  // namespace cartivo::host
