// SPDX-License-Identifier: GPL-3.0-or-later
// DOS programs on Windows, which runs none itself: in DOSBox, with the same configurations as
// on every host, handed over as files of the user's own folder that go once DOSBox has read
// them, and a thread per run that reads DOSBox's output and reports how the run ended.
#include "host/windows/dosbox.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "host/command_line.h"
#include "host/dosbox_run.h"
#include "host/end_reports.h"
#include "host/host_error.h"
#include "host/text_lines.h"
#include "host/windows/native_error.h"
#include "host/windows/native_file.h"
#include "host/windows/unique_handle.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_api.h"
#include "host/windows/windows_host.h"
#include "host/windows/windows_task.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

constexpr std::wstring_view kDosBoxName = L"DOSBox.exe";

// Where the defaults say the user's own settings go.
constexpr std::string_view kUsersFileNote =
    "Settings of your own go into dosbox.conf beside\n"
    "# Cartivo.ini: it is read after these, so its settings win.\n";

std::wstring Joined(std::wstring folder, std::wstring_view name) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return folder + std::wstring(name);
}

std::optional<std::wstring> Variable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::wstring(value);
}

// The folders in `parent` whose names begin with `start`, the latest version first.
std::vector<std::wstring> FoldersStartingWith(const std::wstring& parent, std::wstring_view start) {
    std::vector<std::wstring> names;
    const std::wstring pattern = Joined(parent, std::wstring(start) + L"*");
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            names.emplace_back(entry.cFileName);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    std::sort(names.rbegin(), names.rend());
    return names;
}

bool ProcessIsGone(unsigned long pid) {
    const UniqueHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    if (!process.valid())
        // A process that cannot be opened for another reason may still run: its files stay.
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

// Windows has no signals; a DOSBox that the launcher ended is told as one ended by SIGTERM,
// named as Linux names it.
std::string SignalName(int signal) {
    return signal == SIGTERM ? "Terminated" : "";
}

// How DOSBox is given a path on its command line: the short form where the volume keeps
// one, which an ANSI program reads whatever the user's name holds.
std::wstring ArgumentPath(const std::wstring& path) {
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD length =
        ::GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    if (length == 0 || length >= shortPath.size())
        return path;
    shortPath.resize(length);
    return shortPath;
}

// The run's configuration files. Each goes once DOSBox says it has read it, and whatever is
// left goes with this object: at DOSBox's end, or when it could not be started.
class RunFiles {
public:
    RunFiles() = default;
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
    ~RunFiles() { RemoveAll(); }

    void RemoveAll() {
        const std::lock_guard lock(mutex_);
        for (const File& file : files_)
            ::DeleteFileW(file.native.c_str());
        files_.clear();
    }

    // Writes a new file in `folder` that no other holds; gives the path that DOSBox is given.
    std::wstring Add(const fs::path& folder, std::string_view text) {
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            const std::string name = RunFileName(::GetCurrentProcessId(), random());
            const std::wstring native = Joined(folder.wstring(), Utf8ToWide(name));
            UniqueHandle file(::CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.valid()) {
                if (::GetLastError() == ERROR_FILE_EXISTS && attempt < 100)
                    continue;
                ThrowFromLastError("Cannot hand DOSBox its configuration:", WideToUtf8(native));
            }
            const std::lock_guard lock(mutex_);
            files_.push_back({native, {}});
            DWORD written = 0;
            if (!::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                             nullptr) ||
                written != text.size()) {
                ThrowFromLastError("Cannot hand DOSBox its configuration:", WideToUtf8(native));
            }
            const std::wstring argument = ArgumentPath(native);
            files_.back().printed = ToAnsiOrUtf8(WideToUtf8(argument));
            return argument;
        }
    }

    // Removes the file that DOSBox says, on this line of its output, it has read. DOSBox may
    // still hold it open as it says so, which keeps Windows from removing it: such a file is
    // tried again on each later line, and at the end.
    void RemoveRead(std::string_view line) {
        const std::optional<std::string_view> read = ConfigurationReadBy(line);
        const std::lock_guard lock(mutex_);
        for (File& file : files_) {
            if (read && file.printed == *read) {
                file.read = true;
                anyRead_ = true;
            }
        }
        std::erase_if(files_, [](const File& file) {
            return file.read &&
                   (::DeleteFileW(file.native.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND);
        });
    }

    // Whether DOSBox said it read any configuration: its log reached the launcher.
    bool AnyRead() {
        const std::lock_guard lock(mutex_);
        return anyRead_;
    }

private:
    struct File {
        std::wstring native;
        std::string printed;  // the path as DOSBox prints it
        bool read = false;    // DOSBox has said so
    };
    std::mutex mutex_;
    std::vector<File> files_;
    bool anyRead_ = false;
};

// Keeps the last bytes of DOSBox's output, and hands each whole line to the run files.
class OutputReader {
public:
    explicit OutputReader(RunFiles& files) : files_(files) {}

    void Take(std::string_view chunk) {
        tail_.append(chunk);
        if (tail_.size() > kDosBoxOutputTailBytes)
            tail_.erase(0, tail_.size() - kDosBoxOutputTailBytes);
        for (char c : chunk) {
            if (c == '\n') {
                files_.RemoveRead(line_);
                line_.clear();
            } else if (line_.size() < kDosBoxOutputTailBytes) {
                line_ += c;
            }
        }
    }

    std::string Tail() {
        files_.RemoveRead(line_);
        return std::move(tail_);
    }

private:
    RunFiles& files_;
    std::string tail_;
    std::string line_;
};

// What the watcher of one run holds; all of it outlives the host if DOSBox does.
struct RunWatch {
    UniqueHandle output;   // the read end of DOSBox's standard output and error
    UniqueHandle process;  // DOSBox's, a handle of the watcher's own
    std::shared_ptr<RunFiles> files;
    std::shared_ptr<DosBoxWatch> watch;
    std::shared_ptr<EndReports> reports;
    std::string programWord;
    std::string userConfiguration;
};

// Reads DOSBox's output to its end, removing the run files as DOSBox reads them, then reports
// how the run went and leaves its end for the host, as every host tells it.
void WatchRun(RunWatch run) {
    OutputReader reader(*run.files);
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(run.output.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        reader.Take(std::string_view(buffer, read));
    TaskEnd end;
    end.errorOutput = reader.Tail();
    DWORD code = 0;
    if (run.process.valid()) {
        ::WaitForSingleObject(run.process.get(), INFINITE);
        ::GetExitCodeProcess(run.process.get(), &code);
    }
    run.files->RemoveAll();
    if (run.watch->stopped) {
        end.signal = SIGTERM;
        end.exitCode = 128 + SIGTERM;
    } else {
        end.exitCode = static_cast<int>(code);
    }
    // A DOSBox whose log went elsewhere (a console of its own) says nothing of how far the run
    // got: only what its end shows is reported.
    std::optional<std::string> report =
        run.files->AnyRead() ? DosRunReport(end, run.programWord, run.userConfiguration, SignalName)
                             : DosBoxFailure(end, run.programWord, SignalName);
    if (report)
        run.reports->Add(std::move(*report));
    // DOSBox itself ended well: its end is the DOS program's.
    if (end.signal == 0 && end.exitCode == 0)
        end.exitCode = DosExitCode(end.errorOutput).value_or(0);
    run.watch->end = std::move(end);
}

}  // namespace

std::optional<std::wstring> FindDosBoxProgram() {
    if (const std::optional<std::wstring> path = Variable(L"PATH")) {
        const std::string folders = WideToUtf8(*path);
        for (std::string_view folder : SplitNonEmpty(folders, ";")) {
            const std::wstring candidate = Joined(Utf8ToWide(folder), kDosBoxName);
            if (IsOrdinaryFileAt(candidate))
                return candidate;
        }
    }
    std::vector<std::wstring> folders;
    if (const std::optional<std::wstring> programs32 = Variable(L"ProgramFiles(x86)")) {
        folders.push_back(Joined(*programs32, L"DOSBox-0.74-3"));
        for (const std::wstring& name : FoldersStartingWith(*programs32, L"DOSBox-0.74"))
            folders.push_back(Joined(*programs32, name));
    }
    if (const std::optional<std::wstring> programs = Variable(L"ProgramFiles")) {
        for (const std::wstring& name : FoldersStartingWith(*programs, L"DOSBox"))
            folders.push_back(Joined(*programs, name));
    }
    for (const std::wstring& folder : folders) {
        const std::wstring candidate = Joined(folder, kDosBoxName);
        if (IsOrdinaryFileAt(candidate))
            return candidate;
    }
    return std::nullopt;
}

void RemoveStaleRunFiles(const fs::path& folder) {
    WIN32_FIND_DATAW entry{};
    const HANDLE search =
        ::FindFirstFileW(Joined(folder.wstring(), L"dosbox-run-*.conf").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::optional<unsigned long> owner = RunFileOwner(WideToUtf8(entry.cFileName));
        if (owner && !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ProcessIsGone(*owner))
            ::DeleteFileW(Joined(folder.wstring(), entry.cFileName).c_str());
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

int WindowsHost::StartDosProgram(const std::wstring& program, const std::string& programWord,
                                 std::string_view tail, TaskFollowUp followUp) {
    RequireDosCommand(programWord, tail);
    const std::optional<std::wstring> dosbox = FindDosBoxProgram();
    if (!dosbox) {
        throw HostError(HostErrorNumber::FileNotFound,
                        "Cannot start " + programWord +
                            ": it is a DOS program, which 64-bit Windows runs only in DOSBox, "
                            "and there is no DOSBox.exe on PATH or where its installer puts it. "
                            "Get DOSBox from https://www.dosbox.com/");
    }

    const WindowsLocation current = Resolve(CurrentDirectory());
    const DosPlace folder{current.drive, current.components};
    RequireDosRunFolder(folder);
    const std::wstring currentNative = current.Native();
    std::string command = programWord;
    char programDrive = current.drive;
    // A program found by its word alone in the current directory is started so; any other
    // by its full DOS path.
    const bool inCurrentDirectory = programWord.find_first_of(":\\/") == std::string::npos &&
                                    FolderOf(program) == currentNative;
    if (!inCurrentDirectory) {
        std::optional<WindowsLocation> where;
        try {
            where = Resolve(WideToUtf8(program));
        } catch (const HostError& error) {
            throw HostError(HostErrorNumber::BadFileName, "DOS program " + WideToUtf8(program) +
                                                              " has no DOS path: " + error.what());
        }
        if (where->drive == 'Z') {
            throw HostError(
                HostErrorNumber::DeviceUnavailable,
                "DOS program " + WideToUtf8(program) + " is on no drive that DOSBox can see");
        }
        command = RequireDosProgramPath({where->drive, where->components});
        programDrive = where->drive;
    }
    std::vector<DosBoxMount> mounts;
    for (const DriveInfo& drive : Drives()) {
        if (drive.ready)
            mounts.push_back({drive.letter, std::string{drive.letter, ':', '\\'}});
    }
    const std::string runConfiguration =
        DosRunConfiguration(mounts, folder, programDrive, command, programWord, tail);

    // Settings are read in this order, a later one winning: ours, the user's, the run's. Their
    // [autoexec] lines run in the same order, so the run's come after the user's.
    auto files = std::make_shared<RunFiles>();
    std::wstring line = Utf8ToWide(QuoteWord(WideToUtf8(*dosbox)));
    line +=
        L" -conf " +
        Utf8ToWide(QuoteWord(WideToUtf8(files->Add(runFolder_, DosBoxDefaults(kUsersFileNote)))));
    const std::wstring users = Joined(startFolder_, L"dosbox.conf");
    std::string userConfiguration;
    if (!startFolder_.empty() && IsOrdinaryFileAt(users)) {
        userConfiguration = WideToUtf8(users);
        line += L" -conf " + Utf8ToWide(QuoteWord(userConfiguration));
    }
    line +=
        L" -conf " + Utf8ToWide(QuoteWord(WideToUtf8(files->Add(runFolder_, runConfiguration))));

    // DOSBox's output is always read, for the box that a failure gets: 0.74 writes its own
    // fatal errors on standard output, the rest on standard error, and on its output too
    // which configuration files it has read.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!::CreatePipe(&reading, &writing, &inherited, 0))
        ThrowFromLastError("Cannot read the output of", "DOSBox");
    UniqueHandle readEnd(reading);
    UniqueHandle writeEnd(writing);
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_SHOWNORMAL;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(dosbox->c_str(), line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, nullptr, currentNative.c_str(), &startup,
                          &started)) {
        ThrowFromLastError("Cannot start DOSBox for", programWord);
    }
    ::CloseHandle(started.hThread);
    writeEnd = UniqueHandle();
    UniqueHandle process(started.hProcess);
    // The watcher keeps a process handle of its own: a host that ends before DOSBox leaves it
    // running with the run files still to remove.
    HANDLE watched = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), process.get(), ::GetCurrentProcess(), &watched,
                      SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0);

    const std::lock_guard lock(tasksMutex_);
    const int id = nextTask_++;
    auto& slot = tasks_[id];
    slot = std::make_unique<Task>();
    Task& task = *slot;
    task.process = std::move(process);
    task.followUp = followUp;
    task.dosbox = std::make_shared<DosBoxWatch>();
    task.errorReader =
        std::thread(WatchRun, RunWatch{std::move(readEnd), UniqueHandle(watched), files,
                                       task.dosbox, failures_, programWord, userConfiguration});
    return id;
}

}  // namespace cartivo::host
