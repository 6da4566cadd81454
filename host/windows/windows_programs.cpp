// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows host's programs: found as DOS finds them, started with CreateProcessW, and kept
// in the task table by their process handles.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "host/ascii_case.h"
#include "host/command_line.h"
#include "host/host_error.h"
#include "host/host_limits.h"
#include "host/text_lines.h"
#include "host/unpack_staging.h"
#include "host/windows/native_error.h"
#include "host/windows/native_file.h"
#include "host/windows/unique_handle.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_api.h"
#include "host/windows/windows_host.h"
#include "host/windows/windows_task.h"

namespace cartivo::host {

namespace {

// Whether the file begins as a program that Windows itself runs (MZ and PE) or as a DOS one
// (MZ alone; a .COM has no header at all).
enum class ProgramKind { None, Dos, Windows };

// Reads at most the first 64 bytes and, for an MZ file that has them all, the four bytes at the
// offset they give. StartProgram sends only the Dos kind to DOSBox, so a file that cannot be
// opened or read comes out as None and goes on to CreateProcessW.
ProgramKind KindOfProgram(const std::wstring& native) {
    const UniqueHandle file(::CreateFileW(native.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return ProgramKind::None;
    char header[0x40] = {};
    DWORD read = 0;
    if (!::ReadFile(file.get(), header, sizeof header, &read, nullptr) || read < 2)
        return ProgramKind::None;
    if (header[0] != 'M' || header[1] != 'Z') {
        const std::wstring name = NameOf(native);
        const bool com =
            name.size() > 4 && EqualsIgnoringCase(WideToUtf8(name.substr(name.size() - 4)), ".COM");
        return com ? ProgramKind::Dos : ProgramKind::None;
    }
    if (read < sizeof header)
        return ProgramKind::Dos;
    // The offset is stored low byte first, so it is built from the last byte down: 80 00 00 00 at
    // 0x3C to 0x3F gives 0x80.
    DWORD peAt = 0;
    for (int i = 3; i >= 0; --i)
        peAt = (peAt << 8) | static_cast<unsigned char>(header[0x3C + i]);
    LARGE_INTEGER at{};
    at.QuadPart = peAt;
    char signature[4] = {};
    if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) ||
        !::ReadFile(file.get(), signature, sizeof signature, &read, nullptr) || read != 4)
        return ProgramKind::Dos;
    // The length is given because the signature holds two NULs, at which a plain literal would
    // end. An MZ file with any other signature, or with an offset past its end, counts as a DOS
    // program.
    return std::string_view(signature, 4) == std::string_view("PE\0\0", 4) ? ProgramKind::Windows
                                                                           : ProgramKind::Dos;
}

// The launcher's own file, whose folder holds the programs that come with it; a path is at
// most 32767 characters on Windows.
std::wstring OwnProgramPath() {
    std::wstring path(32767, L'\0');
    // The call returns the length without the closing NUL, and the resize cuts the buffer to it; a
    // failed call returns 0 and leaves an empty path.
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

}  // namespace

WindowsHost::~WindowsHost() {
    // DOSBox runs go on after the host; their watchers tell nobody of their end.
    failures_->SetNotice({});
    const std::lock_guard lock(tasksMutex_);
    // A std::thread destroyed while still joinable ends the whole process, and joining here could
    // block for as long as the started program runs.
    for (auto& [id, task] : tasks_) {
        if (task->errorReader.joinable())
            task->errorReader.detach();
    }
}

// A word with a colon or slash is looked for in the one folder it names. A bare name is looked for
// in the current folder and then along PATH, and the first match wins.
std::optional<std::wstring> WindowsHost::FindProgram(const std::string& word) const {
    const auto tryIn = [&](const std::wstring& folder,
                           const std::string& name) -> std::optional<std::wstring> {
        std::wstring base = folder;
        if (!base.empty() && base.back() != L'\\')
            base += L'\\';
        const std::wstring asWritten = base + Utf8ToWide(name);
        if (IsOrdinaryFileAt(asWritten))
            return asWritten;
        // A name with a dot after its first character is taken as complete: GENEM.EXE is tried
        // only as written, while GENEM is also tried with each extension in the table's order.
        const std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0)
            return std::nullopt;
        for (const char* extension : kDosProgramExtensions) {
            const std::wstring candidate = asWritten + Utf8ToWide(extension);
            if (IsOrdinaryFileAt(candidate))
                return candidate;
        }
        return std::nullopt;
    };
    if (word.find_first_of(":\\/") != std::string::npos) {
        const WindowsLocation location = Resolve(word);
        // Without components the word names only a drive's root, which cannot be a program.
        if (location.components.empty())
            return std::nullopt;
        const std::wstring native = location.Native();
        return tryIn(FolderOf(native), WideToUtf8(NameOf(native)));
    }
    // Our own unpacker, beside the launcher, wins over one the user happens to have; any
    // other program, the emulator above all, is the one in the folder the user chose.
    if (EqualsIgnoringCase(word.substr(0, word.find('.')), kUnpackerName)) {
        if (auto found = tryIn(FolderOf(OwnProgramPath()), word))
            return found;
    }
    if (auto found = tryIn(Resolve(CurrentDirectory()).Native(), word))
        return found;
    const wchar_t* path = _wgetenv(L"PATH");
    if (!path)
        return std::nullopt;
    // Kept whole while its parts are looked at: they are views of it.
    const std::string folders = WideToUtf8(path);
    for (std::string_view folder : SplitNonEmpty(folders, ";")) {
        if (auto found = tryIn(Utf8ToWide(folder), word))
            return found;
    }
    return std::nullopt;
}

// Looks the word up just as StartProgram does, so both agree on what runs in DOSBox. A HostError
// from the search is answered with false instead of reaching the caller.
bool WindowsHost::IsDosProgram(const std::string& programPath) const {
    try {
        const std::optional<std::wstring> found = FindProgram(programPath);
        return found && KindOfProgram(*found) == ProgramKind::Dos;
    } catch (const HostError&) {
        return false;
    }
}

int WindowsHost::StartProgram(const std::string& commandLine, WindowStyle style, ErrorOutput errors,
                              TaskFollowUp followUp) {
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty() || words.front().empty())
        throw HostError(HostErrorNumber::BadFileName, "Bad file name: no program to start");
    const std::optional<std::wstring> program = FindProgram(words.front());
    if (!program)
        throw HostError(HostErrorNumber::FileNotFound, "File not found: " + words.front());
    // DOS takes the command tail as it stands, leading blank included.
    if (KindOfProgram(*program) == ProgramKind::Dos)
        return StartDosProgram(*program, words.front(), CommandTail(commandLine), followUp);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = style == WindowStyle::Normal ? SW_SHOWNORMAL : SW_SHOWMINIMIZED;
    UniqueHandle readEnd;
    UniqueHandle writeEnd;
    if (errors == ErrorOutput::Capture) {
        // TRUE makes both pipe ends inheritable. The started program needs only the writing one,
        // so inheritance is taken back from the reading end below.
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE reading = nullptr;
        HANDLE writing = nullptr;
        if (!::CreatePipe(&reading, &writing, &inherited, 0))
            ThrowFromLastError("Cannot capture the error output of", words.front());
        readEnd = UniqueHandle(reading);
        writeEnd = UniqueHandle(writing);
        ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
        // This flag replaces all three standard handles, so input and output must be filled in
        // with the launcher's own even though only the error output is captured.
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = writeEnd.get();
    }
    // CreateProcessW may write into the command line, so it gets a buffer of its own. The
    // program's path is passed separately, which keeps Windows from searching for the first word
    // again.
    std::wstring line = Utf8ToWide(commandLine);
    const std::wstring folder = Resolve(CurrentDirectory()).Native();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program->c_str(), line.data(), nullptr, nullptr,
                          errors == ErrorOutput::Capture, CREATE_UNICODE_ENVIRONMENT, nullptr,
                          folder.c_str(), &startup, &started)) {
        ThrowFromLastError("Cannot start", words.front());
    }
    ::CloseHandle(started.hThread);
    // The pipe reports its end only when the last writing handle is closed. Were this one kept
    // open, the reader would never finish and the join in EndOf would hang.
    writeEnd = UniqueHandle();

    const std::lock_guard lock(tasksMutex_);
    const int id = nextTask_++;
    auto& slot = tasks_[id];
    slot = std::make_unique<Task>();
    Task& task = *slot;
    task.process = UniqueHandle(started.hProcess);
    task.followUp = followUp;
    if (readEnd.valid()) {
        task.errorReader = std::thread([pipe = std::move(readEnd), output = task.errorOutput] {
            char buffer[4096];
            DWORD read = 0;
            while (::ReadFile(pipe.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
                // Only the tail is kept: the front is cut after each read, so the text never grows
                // past kErrorTailBytes plus one buffer of 4096 bytes.
                output->append(buffer, read);
                if (output->size() > kErrorTailBytes)
                    output->erase(0, output->size() - kErrorTailBytes);
            }
        });
    }
    return id;
}

// The process must have ended before this is called, or the join could block and the exit code
// would not be final. The join comes first because the reader's thread fills both the error output
// and a DOSBox run's end. The task is used up, as its results are moved out.
TaskEnd WindowsHost::EndOf(Task& task, bool stopped) {
    if (task.errorReader.joinable())
        task.errorReader.join();
    if (task.dosbox && task.dosbox->end)
        return std::move(*task.dosbox->end);
    TaskEnd end;
    DWORD code = 0;
    ::GetExitCodeProcess(task.process.get(), &code);
    if (stopped) {
        // Windows has no signals: a program ended from here is told as one ended by SIGTERM.
        end.signal = SIGTERM;
        // SIGTERM is 15, so the code is 143, as a shell reports it.
        end.exitCode = 128 + SIGTERM;
    } else {
        // Windows exit codes are unsigned, so large ones turn negative here: 0xC0000005 becomes
        // -1073741819.
        end.exitCode = static_cast<int>(code);
    }
    end.errorOutput = std::move(*task.errorOutput);
    return end;
}

std::optional<TaskEnd> WindowsHost::WaitForTask(int task, std::chrono::milliseconds limit) {
    HANDLE process = nullptr;
    {
        const std::lock_guard lock(tasksMutex_);
        const auto found = tasks_.find(task);
        // Detached tasks are refused, since TaskCount may drop them from the table as soon as they
        // end.
        if (found == tasks_.end() || found->second->followUp != TaskFollowUp::Awaited)
            throw std::logic_error("No awaited task " + std::to_string(task));
        process = found->second->process.get();
    }
    // The wait runs without the lock, so that other calls can use the table meanwhile. A negative
    // limit becomes 0, and a huge one stops at 4294967294 ms, one below INFINITE, which would wait
    // without end.
    const DWORD waited = ::WaitForSingleObject(
        process, static_cast<DWORD>(std::clamp<long long>(limit.count(), 0, INFINITE - 1)));
    // The task stays in the table, so it can be waited for again or stopped.
    if (waited == WAIT_TIMEOUT)
        return std::nullopt;
    const std::lock_guard lock(tasksMutex_);
    const std::unique_ptr<Task> ended = std::move(tasks_.at(task));
    tasks_.erase(task);
    return EndOf(*ended, false);
}

TaskEnd WindowsHost::StopTask(int task) {
    const std::lock_guard lock(tasksMutex_);
    const auto found = tasks_.find(task);
    if (found == tasks_.end())
        throw std::logic_error("No task " + std::to_string(task));
    const std::unique_ptr<Task> stopping = std::move(found->second);
    tasks_.erase(found);
    // A wait of 0 only asks whether the process still runs. One that has already ended keeps its
    // own exit code and is not reported as stopped.
    const bool running = ::WaitForSingleObject(stopping->process.get(), 0) == WAIT_TIMEOUT;
    // The DOSBox mark is set before the process is ended, so that the watcher finds it when it
    // sees the end. TerminateProcess returns before the process is gone, hence the wait after it.
    if (running) {
        if (stopping->dosbox)
            stopping->dosbox->stopped = true;
        ::TerminateProcess(stopping->process.get(), 128 + SIGTERM);
        ::WaitForSingleObject(stopping->process.get(), INFINITE);
    }
    return EndOf(*stopping, running);
}

// The caller must hold tasksMutex_. Awaited tasks stay even when they have ended, until
// WaitForTask or StopTask collects their result.
void WindowsHost::ForgetEndedDetachedTasks() const {
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        Task& task = *it->second;
        if (task.followUp == TaskFollowUp::Detached &&
            ::WaitForSingleObject(task.process.get(), 0) == WAIT_OBJECT_0) {
            if (task.errorReader.joinable())
                task.errorReader.join();
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
}

// Counts the detached tasks still running and every awaited one not yet collected, whether it has
// ended or not.
std::size_t WindowsHost::TaskCount() const {
    const std::lock_guard lock(tasksMutex_);
    ForgetEndedDetachedTasks();
    return tasks_.size();
}

std::vector<std::string> WindowsHost::TakeTaskFailures() {
    return failures_->Take();
}

void WindowsHost::NotifyTaskFailures(std::function<void()> notice) {
    failures_->SetNotice(std::move(notice));
}

}  // namespace cartivo::host
