// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the host interface that the launcher relies on, held against the Linux host and
// the fake host alike: the launch tests on the fake host mean something only while both agree.
//
// Where the two differ on purpose, the fake stands in for what it cannot be:
// - it starts no process: a program ends as its script says, its error output is the script's,
//   and its working folder is only recorded;
// - it tells a DOS program from a native one by how the test made it, not by its first bytes;
// - it has no folders of its own programs: the unpacker is a script, whatever its folder;
// - native paths are plain text below each drive's native folder: no links, no working folder;
// - it never shows a box itself: MessageBox and EndProgram belong to the window, and are held
//   to nothing here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "host/host_error.h"
#include "host/host_setup.h"
#include "tests/support/child_check.h"
#include "tests/support/fake_host.h"
#ifdef _WIN32
#include <fstream>
#include <sstream>

#include "host/windows/wide_text.h"
#include "host/windows/windows_api.h"
#include "host/windows/windows_host.h"
#include "tests/host/windows_access.h"
#include "tests/support/windows_tree.h"
#else
#include "host/linux/drive_map.h"
#include "host/linux/linux_host.h"
#include "tests/support/temp_prefix.h"
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::test {
namespace {

using host::HostError;
using host::HostErrorNumber;

// A program as a contract case needs it: what kind, and how it ends when started.
struct ProgramSketch {
    bool dos = false;
    int exitCode = 0;
    bool hangs = false;  // runs until it is stopped
};

// A host on the prefix's drives that looks for its own programs nowhere.
host::HostSetup SetupIn(const fs::path& prefix) {
    host::HostSetup setup;
    setup.prefix = prefix;
    setup.programFolders = std::vector<fs::path>{};
    return setup;
}

#ifdef _WIN32
// The Windows host on Wine's drives: C: is the Wine prefix's drive_c, Z: is /, and the test
// runs with D: on a fresh folder of its own and E: on a folder that is not there (a drive that
// is not ready), made by its runner before Wine starts, since Wine reads its drives once. What
// a case makes in C:\ goes with the case.
// The program that stands in for native ones (program_stand_in.cpp); built beside the test.
inline std::filesystem::path ProgramStandIn() {
    return test::BuildMachinePath(CARTIVO_PROGRAM_STAND_IN);
}

class WindowsMachine {
public:
    WindowsMachine() {
        ::SetCurrentDirectoryW(L"C:\\");
        ClearStage();
        std::filesystem::create_directories(locks_);
        host_ = std::make_unique<host::WindowsHost>(Setup());
        if (const char* path = std::getenv("PATH"))
            previousPath_ = path;
    }
    ~WindowsMachine() {
        host_.reset();
        _putenv_s("PATH", previousPath_ ? previousPath_->c_str() : "");
        ClearStage();
    }
    WindowsMachine(const WindowsMachine&) = delete;
    WindowsMachine& operator=(const WindowsMachine&) = delete;

    host::WindowsHost& Host() { return *host_; }
    void AddFolder(const std::string& dosPath) {
        std::filesystem::create_directories(Native(dosPath));
    }
    void AddFile(const std::string& dosPath, const std::string& content) {
        const std::filesystem::path native = Native(dosPath);
        std::filesystem::create_directories(native.parent_path());
        std::ofstream(native, std::ios::binary) << content;
    }
    std::string Content(const std::string& dosPath) {
        std::ifstream in(Native(dosPath), std::ios::binary);
        if (!in)
            return "(none)";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& dosPath) const {
        return ::GetFileAttributesW(Native(dosPath).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::string NativeOf(const std::string& dosPath) const { return dosPath; }
    // A native name that DOS text cannot carry: a trailing dot, which Windows keeps only in a
    // path that it takes as written ("\\?\"); its native path.
    std::string AddNativeFile(const std::string& dosFolder, const std::string&) {
        const std::wstring native = L"\\\\?\\" + Native(dosFolder).wstring() + L"\\trail.";
        const HANDLE file = ::CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        return host::WideToUtf8(native);
    }
    void MakeReadOnly(const std::string& dosPath) {
        const std::wstring native = Native(dosPath).wstring();
        ::SetFileAttributesW(native.c_str(),
                             ::GetFileAttributesW(native.c_str()) | FILE_ATTRIBUTE_READONLY);
    }
    // D: and E: are made before Wine starts: D: on a folder, E: on one that is not there.
    void AddDrive(char) {}
    void AddUnreadyDrive(char) {}
    void AddDriveDosCannotReach(char) {}
    void AddProgram(const std::string& dosPath, ProgramSketch program) {
        const std::filesystem::path native = Native(dosPath);
        std::filesystem::create_directories(native.parent_path());
        if (program.dos) {
            // An MZ header with no PE part: a DOS program.
            std::ofstream(native, std::ios::binary) << "MZ" + std::string(0x40, '\0');
            return;
        }
        std::filesystem::copy_file(ProgramStandIn(), native,
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(fs::path(native.wstring() + L".end"))
            << (program.hangs ? std::string("hang") : std::to_string(program.exitCode)) << '\n';
    }
    void SetProgramSearchPath(const std::vector<std::string>& dosFolders) {
        std::string path;
        for (const std::string& folder : dosFolders)
            path += (path.empty() ? "" : ";") + folder;
        _putenv_s("PATH", path.c_str());
    }
    std::unique_ptr<host::WindowsHost> OtherHostOnTheSameDrives() const {
        return std::make_unique<host::WindowsHost>(Setup());
    }
    // Unlisted only for another user, whom Wine does not have (below).
    void MakeUnlistable(const std::string&) {}
    // Wine keeps no user's access lists apart from the Unix user's, who runs it all.
    ChildReport AsUserBoundByModes(const std::function<std::string()>&) {
        return {"Wine runs every program as the one user, whom no access list binds", ""};
    }
    // An entry that lets everybody write it, which Wine keeps as the file's Unix mode.
    void MakeForeign(const std::string& dosPath) {
        EXPECT_TRUE(AllowEveryone(Native(dosPath), FILE_GENERIC_WRITE));
    }

private:
    // The locks in a folder of the test's own, the drives the system's.
    host::HostSetup Setup() const { return SetupIn(locks_); }
    // The drive's root gives the native path; Windows finds each name in any letter case.
    static std::filesystem::path Native(const std::string& dosPath) {
        return std::filesystem::path(host::Utf8ToWide(dosPath));
    }
    // C:\ as Wine made it, D:\ empty, no locks: what a case makes, and what one cut short
    // left, goes.
    void ClearStage() const { test::ClearWineDrives(locks_); }

    std::filesystem::path locks_ = std::filesystem::temp_directory_path() / L"cartivo-test-locks";
    std::unique_ptr<host::WindowsHost> host_;
    std::optional<std::string> previousPath_;
};

using PlatformMachine = WindowsMachine;
#else
// The Linux host in a temporary prefix, laid out through real folders and files.
class LinuxMachine {
public:
    LinuxMachine() {
        if (const char* path = std::getenv("PATH"))
            previousPath_ = path;
    }
    ~LinuxMachine() {
        if (previousPath_)
            ::setenv("PATH", previousPath_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    LinuxMachine(const LinuxMachine&) = delete;
    LinuxMachine& operator=(const LinuxMachine&) = delete;

    host::LinuxHost& Host() { return host_; }
    void AddFolder(const std::string& dosPath) { fs::create_directories(Native(dosPath)); }
    void AddFile(const std::string& dosPath, const std::string& content) {
        const fs::path native = Native(dosPath);
        fs::create_directories(native.parent_path());
        WriteFile(native, content);
    }
    std::string Content(const std::string& dosPath) { return ReadFile(Native(dosPath)); }
    bool Exists(const std::string& dosPath) const {
        std::error_code error;
        return fs::exists(fs::symlink_status(Native(dosPath), error));
    }
    std::string NativeOf(const std::string& dosPath) const { return Native(dosPath).string(); }
    // A file of a native name in the folder; its native path.
    std::string AddNativeFile(const std::string& dosFolder, const std::string& nativeName) {
        const fs::path native = Native(dosFolder) / nativeName;
        WriteFile(native, "native");
        return native.string();
    }
    // A folder that may be entered but not listed.
    void MakeUnlistable(const std::string& dosPath) {
        fs::permissions(Native(dosPath), static_cast<fs::perms>(0311));
    }
    void MakeReadOnly(const std::string& dosPath) {
        fs::permissions(Native(dosPath),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // A file that another user could have replaced: anyone may write it.
    void MakeForeign(const std::string& dosPath) {
        fs::permissions(Native(dosPath), fs::perms::others_write, fs::perm_options::add);
    }
    void AddDrive(char letter) { prefix_.AddDrive(letter); }
    void AddUnreadyDrive(char letter) { prefix_.AddDrive(letter, prefix_.path() / "gone"); }
    // A drive whose folder DOSBox cannot mount: a double quote would end its mount line.
    void AddDriveDosCannotReach(char letter) {
        const fs::path folder = prefix_.path() / "say \"cheese\"";
        fs::create_directories(folder);
        prefix_.AddDrive(letter, folder);
    }
    void AddProgram(const std::string& dosPath, ProgramSketch program) {
        const fs::path native = Native(dosPath);
        if (program.dos) {
            // An MZ header with no PE part: a DOS program.
            WriteFile(native, "MZ" + std::string(0x40, '\0'));
            return;
        }
        WriteScript(native, program.hangs ? "exec sleep 600\n"
                                          : "exit " + std::to_string(program.exitCode) + "\n");
    }
    // The folders a program word without a folder is looked for in after the current one.
    void SetProgramSearchPath(const std::vector<std::string>& dosFolders) {
        std::string path;
        for (const std::string& folder : dosFolders)
            path += (path.empty() ? "" : ":") + NativeOf(folder);
        ::setenv("PATH", path.c_str(), 1);
    }
    // Another host on the same drives, as another Cartivo would have.
    std::unique_ptr<host::LinuxHost> OtherHostOnTheSameDrives() const {
        return std::make_unique<host::LinuxHost>(SetupIn(prefix_.path()));
    }
    // The check as a user whom file modes bind; root can list any folder.
    ChildReport AsUserBoundByModes(const std::function<std::string()>& check) {
        return RunBoundByModes({prefix_.path()}, check);
    }

private:
    fs::path Native(const std::string& dosPath) const {
        const host::DriveMap drives(prefix_.path());
        return drives.NameOf(drives.Resolve(dosPath).native);
    }

    std::optional<std::string> previousPath_;
    TempPrefix prefix_;
    host::LinuxHost host_{SetupIn(prefix_.path())};
};

using PlatformMachine = LinuxMachine;
#endif

// Where the platform's files differ from Linux's on purpose.
// On Windows a link that LinkOrCopyFile makes is a second name of the file (a hard link): it
// keeps the file when the first name goes, and a write through it is a write of the file.
template <typename Machine>
constexpr bool kLinksAreSecondNames = false;
// Windows' DOSBox mounts every folder of a drive that is ready: no native name stops it.
template <typename Machine>
constexpr bool kDosReachesEveryReadyDrive = false;
// Windows writes text in its ANSI code page (Windows-1252 here), Linux in UTF-8.
template <typename Machine>
constexpr bool kWritesAnsiText = false;
// Why the machine cannot stage what a case needs, or nothing when it can: a folder that its
// user may not write into, a file that another user could have written.
template <typename Machine>
constexpr const char* kNoReadOnlyFolders = nullptr;
template <typename Machine>
constexpr const char* kNoForeignFiles = nullptr;
#ifdef _WIN32
template <>
constexpr bool kLinksAreSecondNames<WindowsMachine> = true;
template <>
constexpr bool kDosReachesEveryReadyDrive<WindowsMachine> = true;
template <>
constexpr bool kWritesAnsiText<WindowsMachine> = true;
// A folder's read-only mark binds nothing on Windows; its access list does, which Wine keeps
// for no user apart from the one who runs it all.
template <>
constexpr const char* kNoReadOnlyFolders<WindowsMachine> =
    "Wine binds no user by a folder's access list";
#endif

class FakeMachine {
public:
    FakeMachine() {
        host_.SetNativeFolder('C', "/native/c");
        host_.AddDrive('Z');  // as the Linux prefix maps it to the root folder
    }
    FakeHost& Host() { return host_; }
    void AddFolder(const std::string& dosPath) { host_.AddFolder(dosPath); }
    void AddFile(const std::string& dosPath, const std::string& content) {
        host_.AddFile(dosPath, content);
    }
    std::string Content(const std::string& dosPath) {
        return host_.Content(dosPath).value_or("(none)");
    }
    bool Exists(const std::string& dosPath) const { return host_.Exists(dosPath); }
    void MakeUnlistable(const std::string& dosPath) {
        host_.FailOn(Operation::List, dosPath, HostErrorNumber::PermissionDenied);
    }
    void MakeReadOnly(const std::string& dosPath) { host_.SetReadOnly(dosPath); }
    void MakeForeign(const std::string& dosPath) {
        host_.SetForeign(dosPath, "anyone may write it");
    }
    void AddDrive(char letter) { host_.AddDrive(letter); }
    void AddUnreadyDrive(char letter) { host_.AddDrive(letter, {.ready = false}); }
    void AddDriveDosCannotReach(char letter) { host_.AddDrive(letter, {.dosReaches = false}); }
    // A started program ends as its script says; one stopped ends as SIGTERM ends it.
    void AddProgram(const std::string& dosPath, ProgramSketch program) {
        host_.AddFile(dosPath, "program", program.dos);
        ScriptedProgram script;
        script.hangs = program.hangs;
        script.end = program.hangs ? host::TaskEnd{128 + SIGTERM, SIGTERM, {}}
                                   : host::TaskEnd{program.exitCode, 0, {}};
        host_.ScriptProgram(dosPath, script);
    }
    void SetProgramSearchPath(const std::vector<std::string>& dosFolders) {
        host_.SetProgramSearchPath(dosFolders);
    }
    std::unique_ptr<FakeHost> OtherHostOnTheSameDrives() const {
        auto other = std::make_unique<FakeHost>();
        other->heldLocks = host_.heldLocks;
        return other;
    }
    ChildReport AsUserBoundByModes(const std::function<std::string()>& check) {
        return {std::nullopt, check()};
    }
    // A native name below the folder, which the fake's drives cannot hold; its native path.
    std::string AddNativeFile(const std::string& dosFolder, const std::string& nativeName) const {
        return NativeOf(dosFolder) + "/" + nativeName;
    }
    // C: in /native/c, names spelt as given.
    std::string NativeOf(const std::string& dosPath) const {
        std::string native = "/native/c/" + dosPath.substr(3);
        std::replace(native.begin(), native.end(), '\\', '/');
        return native;
    }

private:
    FakeHost host_;
};

template <typename Machine>
class HostContract : public ::testing::Test {
protected:
    HostContract() {
        machine.AddFile("C:\\Dir\\b.bin", "b");
        machine.AddFile("C:\\Dir\\A.BIN", "a");
        machine.AddFile("C:\\Dir\\c.MD", "c");
        machine.AddFile("C:\\Dir\\.hidden.bin", "h");
        machine.AddFolder("C:\\Dir\\Sub.bin");
        machine.AddFolder("C:\\Dir\\.hidden");
        machine.AddFolder("C:\\Dir\\aFolder");
    }

    Machine machine;
    decltype(machine.Host())& subject = machine.Host();
};

// The error number of the call, or "none".
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
        return "none";
    } catch (const HostError& error) {
        return std::to_string(error.code());
    }
}

class MachineNames {
public:
    template <typename Machine>
    static std::string GetName(int) {
#ifdef _WIN32
        return std::is_same_v<Machine, WindowsMachine> ? "WindowsHost" : "FakeHost";
#else
        return std::is_same_v<Machine, LinuxMachine> ? "LinuxHost" : "FakeHost";
#endif
    }
};

using Machines = ::testing::Types<PlatformMachine, FakeMachine>;
TYPED_TEST_SUITE(HostContract, Machines, MachineNames);

TYPED_TEST(HostContract, SearchesAndListingsSeeOrdinaryFilesThatAreNotHidden) {
    auto& host = this->subject;
    EXPECT_EQ(host.FindFirstFile("C:\\DIR\\*.BIN"), "A.BIN") << "byte order of the names";
    EXPECT_EQ(host.FindFirstFile("c:\\dir\\B.BIN"), "b.bin") << "as spelt on the drive";
    EXPECT_EQ(host.FindFirstFile("C:\\DIR\\SUB.*"), "") << "a folder is no file";
    EXPECT_EQ(host.FindFirstFile("C:\\DIR\\*.TXT"), "");
    EXPECT_EQ(host.FindFirstFile("C:\\NONE\\*.*"), "");
    EXPECT_EQ(host.FindFirstFile(""), "");
    EXPECT_EQ(host.ListFiles("C:\\DIR", "*.bin;*.md"),
              (std::vector<std::string>{"A.BIN", "b.bin", "c.MD"}));
    EXPECT_EQ(host.ListFiles("C:\\DIR", "*.smd"), std::vector<std::string>{});
    EXPECT_EQ(host.ListDirectories("C:\\DIR"), (std::vector<std::string>{"aFolder", "Sub.bin"}));
}

TYPED_TEST(HostContract, OnlyAFolderIsADirectory) {
    auto& host = this->subject;
    const struct {
        const char* path;
        bool directory;
    } cases[] = {
        {"C:\\DIR", true},         {"c:\\dir\\sub.bin", true}, {"C:\\", true},
        {"C:\\DIR\\A.BIN", false}, {"C:\\NONE", false},        {"C:\\NONE\\SUB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.IsDirectory(c.path), c.directory) << c.path;
    try {
        host.IsDirectory("Q:\\DIR");
        ADD_FAILURE() << "a missing drive gave an answer";
    } catch (const HostError& error) {
        EXPECT_EQ(error.number(), HostErrorNumber::DeviceUnavailable) << error.what();
    }
}

TYPED_TEST(HostContract, EachFailureHasItsNumber) {
    auto& host = this->subject;
    struct Case {
        const char* call;
        std::function<void()> run;
        HostErrorNumber number;
    };
    const Case cases[] = {
        {"delete what matches nothing", [&] { host.DeleteFiles("C:\\DIR\\*.XYZ"); },
         HostErrorNumber::FileNotFound},
        {"make a folder that exists", [&] { host.MakeDirectory("C:\\DIR"); },
         HostErrorNumber::PathFileAccessError},
        {"make a folder in none", [&] { host.MakeDirectory("C:\\NONE\\SUB"); },
         HostErrorNumber::PathNotFound},
        {"remove a folder that holds files", [&] { host.RemoveDirectory("C:\\DIR"); },
         HostErrorNumber::PathFileAccessError},
        {"remove a folder that does not exist", [&] { host.RemoveDirectory("C:\\NONE"); },
         HostErrorNumber::PathNotFound},
        {"remove the root", [&] { host.RemoveDirectory("C:\\"); },
         HostErrorNumber::PathFileAccessError},
        {"change into no folder", [&] { host.ChangeDirectory("C:\\NONE"); },
         HostErrorNumber::PathNotFound},
        {"change into a file", [&] { host.ChangeDirectory("C:\\DIR\\A.BIN"); },
         HostErrorNumber::PathNotFound},
        {"change to no drive", [&] { host.ChangeDrive("Q:"); }, HostErrorNumber::DeviceUnavailable},
        {"path of no folder", [&] { host.DirectoryPath("C:\\NONE"); },
         HostErrorNumber::PathNotFound},
        {"list no folder", [&] { host.ListFiles("C:\\NONE", "*.*"); },
         HostErrorNumber::PathNotFound},
        {"read no file", [&] { host.ReadTextFile("C:\\NONE.TXT"); }, HostErrorNumber::FileNotFound},
        {"read in no folder", [&] { host.ReadTextFile("C:\\NONE\\X.TXT"); },
         HostErrorNumber::PathNotFound},
        {"read a folder", [&] { host.ReadTextFile("C:\\DIR\\SUB.BIN"); },
         HostErrorNumber::PathFileAccessError},
        {"write in no folder", [&] { host.WriteTextFile("C:\\NONE\\X.TXT", {"x"}); },
         HostErrorNumber::PathNotFound},
        {"write over a folder", [&] { host.WriteTextFile("C:\\DIR\\SUB.BIN", {"x"}); },
         HostErrorNumber::PathFileAccessError},
        {"link over a file", [&] { host.LinkOrCopyFile("C:\\DIR\\A.BIN", "C:\\DIR\\B.BIN"); },
         HostErrorNumber::PathFileAccessError},
        {"link to no file", [&] { host.LinkOrCopyFile("C:\\NONE.BIN", "C:\\X.BIN"); },
         HostErrorNumber::FileNotFound},
        {"wildcards in a folder", [&] { host.FindFirstFile("C:\\D*R\\A.BIN"); },
         HostErrorNumber::BadFileName},
        {"a network path", [&] { host.FindFirstFile("\\\\server\\share\\A.BIN"); },
         HostErrorNumber::BadFileName},
        {"link from a folder", [&] { host.LinkOrCopyFile("C:\\DIR\\SUB.BIN", "C:\\X.BIN"); },
         HostErrorNumber::PathFileAccessError},
        {"clear the root", [&] { host.ClearFolder("C:\\"); }, HostErrorNumber::PathFileAccessError},
        {"clear a file", [&] { host.ClearFolder("C:\\DIR\\A.BIN"); },
         HostErrorNumber::PathNotFound},
        {"start nothing",
         [&] {
             host.StartProgram("", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                               host::TaskFollowUp::Awaited);
         },
         HostErrorNumber::BadFileName},
        {"start no program",
         [&] {
             host.StartProgram("NOPROG -x", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                               host::TaskFollowUp::Awaited);
         },
         HostErrorNumber::FileNotFound},
        {"a lock of no name", [&] { host.TryLock("", "note"); }, HostErrorNumber::BadFileName},
        {"a hidden lock", [&] { host.TryLock(".CV.TMP", "note"); }, HostErrorNumber::BadFileName},
        {"a lock out of its place", [&] { host.TryLock("../CV.TMP", "note"); },
         HostErrorNumber::BadFileName},
        {"the note of a lock out of its place", [&] { host.LockNote("a/b"); },
         HostErrorNumber::BadFileName},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.call << ": no error";
        } catch (const HostError& error) {
            EXPECT_EQ(error.number(), c.number) << c.call << ": " << error.what();
        }
    }
    EXPECT_EQ(this->machine.Content("C:\\DIR\\B.BIN"), "b") << "nothing was overwritten";
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
}

// "Not there" and "cannot tell" are different answers. In a folder that may be entered but not
// listed, a file is found by its name as written; a search that needs the listing, for a
// pattern, another spelling or a name that is not there, fails with the folder and the reason.
TYPED_TEST(HostContract, AFolderThatCannotBeListedGivesNamesAsWrittenAndNoOtherAnswer) {
    auto& host = this->subject;
    this->machine.AddFile("C:\\Dir\\Locked\\Known.bin", "k");
    this->machine.AddFile("C:\\Dir\\Locked\\Inner\\x.bin", "x");
    this->machine.MakeUnlistable("C:\\Dir\\Locked");
    const std::string cannotTell = "error 70 naming C:\\Dir\\Locked";
    const struct {
        const char* pattern;
        std::string answer;
    } cases[] = {
        {"C:\\Dir\\Locked\\Known.bin", "Known.bin"},   {"c:\\dir\\locked\\Known.bin", "Known.bin"},
        {"C:\\Dir\\Locked\\Inner\\x.bin", "x.bin"},    {"C:\\Dir\\Locked\\KNOWN.BIN", cannotTell},
        {"C:\\Dir\\Locked\\none.bin", cannotTell},     {"C:\\Dir\\Locked\\*.bin", cannotTell},
        {"C:\\Dir\\Locked\\INNER\\x.bin", cannotTell}, {"C:\\Dir\\Locked\\None\\x.bin", cannotTell},
        {"C:\\Dir\\Locked\\Known.bin\\x.bin", ""},     {"C:\\Dir\\None\\x.bin", ""},
    };
    const auto answer = [](const std::function<std::string()>& call) {
        try {
            return call();
        } catch (const HostError& error) {
            const bool named =
                std::string(error.what()).find("C:\\Dir\\Locked") != std::string::npos;
            return "error " + std::to_string(error.code()) +
                   (named ? " naming C:\\Dir\\Locked" : "");
        }
    };
    std::string expected;
    for (const auto& c : cases)
        expected += std::string(c.pattern) + ": " + c.answer + "\n";
    expected += "listing: " + cannotTell + "\n";
    const ChildReport run = this->machine.AsUserBoundByModes([&] {
        std::string said;
        for (const auto& c : cases)
            said += std::string(c.pattern) + ": " +
                    answer([&] { return host.FindFirstFile(c.pattern); }) + "\n";
        said += "listing: " + answer([&] {
                    host.ListFiles("C:\\Dir\\Locked", "*.*");
                    return std::string("listed");
                }) +
                "\n";
        return said;
    });
    if (run.notRun)
        GTEST_SKIP() << "needs a user whom file modes bind: " << *run.notRun;
    EXPECT_EQ(run.report, expected);
}

TYPED_TEST(HostContract, TextFilesAreWrittenWithCrLfAndReadByAnyLineEnd) {
    auto& host = this->subject;
    host.WriteTextFile("C:\\DIR\\NEW.INI", {"first", "", "Pok\xC3\xA9mon"});
    EXPECT_EQ(this->machine.Content("C:\\DIR\\NEW.INI"), kWritesAnsiText<TypeParam>
                                                             ? "first\r\n\r\nPok\xE9mon\r\n"
                                                             : "first\r\n\r\nPok\xC3\xA9mon\r\n");
    host.WriteTextFile("C:\\DIR\\NEW.INI", {"shorter"});
    EXPECT_EQ(this->machine.Content("C:\\DIR\\NEW.INI"), "shorter\r\n");
    this->machine.AddFile("C:\\DIR\\ENDS.TXT", "a\rb\nc\r\n\r\nPok\xE9mon");
    EXPECT_EQ(host.ReadTextFile("C:\\DIR\\ENDS.TXT"),
              (std::vector<std::string>{"a", "b", "c", "", "Pok\xC3\xA9mon"}));
    host.ReplaceTextFileIn(host.CurrentFolder(), "new.ini", {"again"});
    EXPECT_EQ(this->machine.Content("C:\\NEW.INI"), "again\r\n");
    host.ChangeDirectory("C:\\DIR");
    host.ReplaceTextFileIn(host.CurrentFolder(), "new.ini", {"replaced"});
    EXPECT_EQ(this->machine.Content("C:\\DIR\\NEW.INI"), "replaced\r\n");
    EXPECT_EQ(host.ListFiles("C:\\DIR", "*.INI"), std::vector<std::string>{"NEW.INI"})
        << "the file keeps its name";
}

TYPED_TEST(HostContract, ALinkLeadsToItsFileAndOneWhoseFileHasGoneStillHoldsItsName) {
    auto& host = this->subject;
    host.MakeDirectory("C:\\CV.TMP");
    host.LinkOrCopyFile("C:\\DIR\\A.BIN", "C:\\CV.TMP\\A.BIN");
    EXPECT_TRUE(host.SameFile("C:\\CV.TMP\\A.BIN", "c:\\dir\\a.bin"));
    EXPECT_FALSE(host.SameFile("C:\\CV.TMP\\A.BIN", "C:\\DIR\\B.BIN"));
    EXPECT_FALSE(host.SameFile("C:\\CV.TMP\\A.BIN", "C:\\NONE.BIN"));
    EXPECT_EQ(host.ListFiles("C:\\CV.TMP", "*.*"), std::vector<std::string>{"A.BIN"});

    host.LinkOrCopyFile("C:\\DIR\\c.MD", "C:\\CV.TMP\\C.MD");
    host.DeleteFiles("C:\\DIR\\c.MD");
    EXPECT_EQ(host.FindFirstFile("C:\\CV.TMP\\C.MD"), "C.MD");
    if constexpr (kLinksAreSecondNames<TypeParam>) {
        // The second name keeps the file whole.
        EXPECT_EQ(host.ListFiles("C:\\CV.TMP", "*.*"), (std::vector<std::string>{"A.BIN", "C.MD"}));
        EXPECT_TRUE(host.SameFile("C:\\CV.TMP\\C.MD", "C:\\CV.TMP\\C.MD"));
        EXPECT_EQ(this->machine.Content("C:\\CV.TMP\\C.MD"), "c");
    } else {
        EXPECT_EQ(host.ListFiles("C:\\CV.TMP", "*.*"), std::vector<std::string>{"A.BIN"});
        EXPECT_FALSE(host.SameFile("C:\\CV.TMP\\C.MD", "C:\\CV.TMP\\C.MD"));
    }

    host.DeleteFiles("C:\\CV.TMP\\*.*");
    host.RemoveDirectory("C:\\CV.TMP");
    EXPECT_EQ(this->machine.Content("C:\\DIR\\A.BIN"), "a") << "the links went alone";
}

TYPED_TEST(HostContract, EachDriveKeepsItsCurrentFolderAsSpeltOnTheDrive) {
    auto& host = this->subject;
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
    host.ChangeDirectory("dir");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Dir");
    host.ChangeDirectory("AFOLDER");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Dir\\aFolder");
    EXPECT_EQ(host.DirectoryPath("c:"), "C:\\Dir\\aFolder");
    EXPECT_EQ(host.DirectoryPath("..\\sub.bin"), "C:\\Dir\\Sub.bin");
    EXPECT_EQ(host.DirectoryPath("C:\\..\\.."), "C:\\");
    EXPECT_EQ(host.FindFirstFile("..\\*.MD"), "c.MD");
    host.ChangeDirectory("\\");
    EXPECT_EQ(host.CurrentFolder().DosText(), "C:\\");

    this->machine.AddDrive('D');
    this->machine.AddFolder("D:\\Work");
    host.ChangeDirectory("C:\\DIR");
    host.ChangeDirectory("d:\\work");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Dir") << "another drive's folder, not the drive";
    host.ChangeDrive("d:");
    EXPECT_EQ(host.CurrentDirectory(), "D:\\Work");
    EXPECT_EQ(host.DirectoryPath("C:"), "C:\\Dir");
    host.ChangeDrive("");
    EXPECT_EQ(host.CurrentFolder().DosText(), "D:\\Work");
    host.ChangeDrive("C:\\ANYTHING");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Dir");
}

TYPED_TEST(HostContract, ANativeFileHandedOverGetsItsDosPathOrARefusalThatNamesIt) {
    auto& host = this->subject;
    EXPECT_EQ(host.DosPathOfNative(this->machine.NativeOf("C:\\Dir\\b.bin")), "C:\\Dir\\b.bin");
    struct Refusal {
        const char* dosPath;
        HostErrorNumber number;
    };
    const std::string withBackslash = this->machine.AddNativeFile("C:\\Dir", "back\\slash.bin");
    for (const Refusal& refusal : {Refusal{"C:\\Dir\\Sub.bin", HostErrorNumber::BadFileName},
                                   Refusal{"C:\\Dir\\none.bin", HostErrorNumber::FileNotFound},
                                   Refusal{nullptr, HostErrorNumber::BadFileName}}) {
        // A native name that DOS text cannot carry, as it would name another file.
        const std::string native =
            refusal.dosPath ? this->machine.NativeOf(refusal.dosPath) : withBackslash;
        try {
            host.DosPathOfNative(native);
            ADD_FAILURE() << "no refusal of " << native;
        } catch (const HostError& error) {
            EXPECT_EQ(error.number(), refusal.number) << native;
            EXPECT_NE(std::string(error.what()).find(native), std::string::npos) << error.what();
        }
    }
    EXPECT_FALSE(host.FindFirstFile("C:\\Dir\\none.bin").size());
    // One file, however its path is written; another file, another name.
    EXPECT_EQ(host.FileIdentity("C:\\Dir\\b.bin"), host.FileIdentity("c:\\DIR\\.\\B.BIN"));
    EXPECT_NE(host.FileIdentity("C:\\Dir\\b.bin"), host.FileIdentity("C:\\Dir\\A.BIN"));
    EXPECT_EQ(host.FileIdentity("C:\\Dir\\Cartivo.ini"), host.FileIdentity("c:\\DIR\\Cartivo.ini"));
}

// A lock is held by one at a time, and those it refuses read the note its holder left.
TYPED_TEST(HostContract, ALockIsHeldByOneWhoseNoteTheOthersRead) {
    auto& host = this->subject;
    EXPECT_EQ(host.LockNote("CV.TMP"), std::nullopt);
    {
        const std::unique_ptr<host::HostLock> held = host.TryLock("CV.TMP", "/home/a/Cartivo.ini");
        ASSERT_TRUE(held);
        EXPECT_FALSE(host.TryLock("CV.TMP", "/home/b/Cartivo.ini"));
        EXPECT_EQ(host.LockNote("CV.TMP"), "/home/a/Cartivo.ini");
        const std::unique_ptr<host::HostLock> other = host.TryLock("OTHER", "");
        EXPECT_TRUE(other) << "another name, another lock";
        EXPECT_EQ(host.LockNote("OTHER"), std::nullopt) << "an empty note is none";
    }
    const std::unique_ptr<host::HostLock> next = host.TryLock("CV.TMP", "/home/b/Cartivo.ini");
    ASSERT_TRUE(next) << "the lock went with its holder";
    EXPECT_EQ(host.LockNote("CV.TMP"), "/home/b/Cartivo.ini");
}

// Another Cartivo on the same drives meets the same lock.
TYPED_TEST(HostContract, ALockIsSharedByEveryHostOnTheSameDrives) {
    auto& host = this->subject;
    const auto other = this->machine.OtherHostOnTheSameDrives();
    const std::unique_ptr<host::HostLock> held = host.TryLock("CV.TMP", "/home/a/Cartivo.ini");
    ASSERT_TRUE(held);
    EXPECT_FALSE(other->TryLock("CV.TMP", "/home/b/Cartivo.ini"));
    EXPECT_EQ(other->LockNote("CV.TMP"), "/home/a/Cartivo.ini");
}

TYPED_TEST(HostContract, DrivesAreListedWithTheirReadiness) {
    auto& host = this->subject;
    this->machine.AddDrive('D');
    this->machine.AddUnreadyDrive('E');
    const std::vector<host::DriveInfo> drives = host.Drives();
    const auto drive = [&](char letter) {
        const auto found =
            std::find_if(drives.begin(), drives.end(),
                         [&](const host::DriveInfo& d) { return d.letter == letter; });
        return found == drives.end() ? std::optional<host::DriveInfo>() : *found;
    };
    ASSERT_TRUE(drive('C') && drive('D') && drive('E'));
    EXPECT_TRUE(drive('C')->ready);
    EXPECT_TRUE(drive('D')->ready);
    EXPECT_FALSE(drive('E')->ready);
    EXPECT_FALSE(drive('C')->label.empty());
    EXPECT_NE(drive('C')->label, drive('D')->label) << "labels tell drives apart";
    EXPECT_FALSE(drive('Q'));
    EXPECT_TRUE(std::is_sorted(
        drives.begin(), drives.end(),
        [](const host::DriveInfo& a, const host::DriveInfo& b) { return a.letter < b.letter; }));
}

// DOS opens 8.3 names that are no device, on the drives DOSBox mounts, and paths of up to 80
// characters.
TYPED_TEST(HostContract, DosOpensShortNamesOnItsDrivesUpToEightyCharacters) {
    auto& host = this->subject;
    this->machine.AddDriveDosCannotReach('D');
    std::string deep = "C:";
    for (int i = 0; i < 8; ++i)
        deep += "\\FFFFFFFF";
    ASSERT_EQ(deep.size(), 74u);
    const struct {
        std::string path;
        bool opens;
    } cases[] = {
        {"C:\\DIR\\A.BIN", true},
        {"c:\\dir\\afolder\\x.bin", true},
        {"DIR\\A.BIN", true},
        {"C:\\DIR\\NOTHERE.BIN", true},
        {"C:\\DIR\\LONGNAME9.BIN", false},
        {"C:\\DIR\\A.BINX", false},
        {"C:\\DIR\\NUL.BIN", false},
        {"C:\\CON", false},
        {"C:\\COM1\\A.BIN", false},
        {"Z:\\A.BIN", false},
        {"D:\\A.BIN", kDosReachesEveryReadyDrive<TypeParam>},
        {"Q:\\A.BIN", false},
        {deep + "\\F.BIN", true},
        {deep + "\\FF.BIN", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.DosCanOpen(c.path), c.opens) << c.path << " (" << c.path.size() << ")";
}

// A program word is looked for as written, then with .COM, .EXE and .BAT when it has no
// extension; in its own folder when it names one, else in the current directory and then in
// each folder of the search path in turn, where a later folder never wins over an earlier one.
TYPED_TEST(HostContract, ProgramsAreFoundInTheCurrentFolderThenTheSearchPathByExtension) {
    auto& host = this->subject;
    this->machine.AddProgram("C:\\BIN\\TOOL.COM", {.dos = true});
    this->machine.AddProgram("C:\\BIN\\TOOL.EXE", {.dos = false});
    this->machine.AddProgram("C:\\BIN\\RUN.EXE", {.dos = false});
    this->machine.AddProgram("C:\\BIN\\RUN.BAT", {.dos = true});
    this->machine.AddProgram("C:\\BIN\\PLAIN", {.dos = false});
    this->machine.AddProgram("C:\\BIN\\PLAIN.COM", {.dos = true});
    this->machine.AddFile("C:\\BIN\\README.TXT", "no program");
    this->machine.AddProgram("C:\\WORK\\GAME.EXE", {.dos = false});
    this->machine.AddProgram("C:\\P1\\GAME.COM", {.dos = true});
    this->machine.AddProgram("C:\\P1\\X.BAT", {.dos = false});
    this->machine.AddProgram("C:\\P2\\X.COM", {.dos = true});
    this->machine.AddProgram("C:\\P2\\ONLY.EXE", {.dos = true});
    this->machine.SetProgramSearchPath({"C:\\P1", "C:\\P2"});
    host.ChangeDirectory("C:\\WORK");
    const struct {
        const char* program;
        bool dos;
    } cases[] = {
        {"C:\\BIN\\TOOL", true},         // .COM before .EXE
        {"C:\\BIN\\RUN", false},         // .EXE before .BAT
        {"C:\\BIN\\RUN.BAT", true},      // as written
        {"c:\\bin\\plain", false},       // the word as written before any extension
        {"C:\\BIN\\README.TXT", false},  // no program at all
        {"C:\\BIN\\NONE", false},
        {"GAME", false},  // the current folder before the search path
        {"X", false},     // the first folder of the path, whatever the extension
        {"ONLY", true},
        {"TOOL", false},  // C:\BIN is on no path
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.IsDosProgram(c.program), c.dos) << c.program;
    host.DeleteFiles("C:\\WORK\\GAME.EXE");
    EXPECT_TRUE(host.IsDosProgram("GAME")) << "then the search path";
    EXPECT_EQ(ErrorOf([&] {
                  host.StartProgram("TOOL", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                                    host::TaskFollowUp::Awaited);
              }),
              "53");
}

// An awaited task is kept until its end is taken; a detached one goes as it ends; an id that
// names no task is the caller's mistake, not a failure of the host.
TYPED_TEST(HostContract, ATaskIsKeptUntilItsEndIsTakenOrItIsStopped) {
    auto& host = this->subject;
    this->machine.AddProgram("C:\\BIN\\QUICK", {.exitCode = 3});
    this->machine.AddProgram("C:\\BIN\\SLOW", {.hangs = true});
    const auto start = [&](const std::string& line, host::TaskFollowUp followUp) {
        return host.StartProgram(line, host::WindowStyle::Minimized, host::ErrorOutput::Inherit,
                                 followUp);
    };
    EXPECT_EQ(host.TaskCount(), 0u);

    const int quick = start("C:\\BIN\\QUICK", host::TaskFollowUp::Awaited);
    const std::optional<host::TaskEnd> end = host.WaitForTask(quick, 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 3);
    EXPECT_EQ(end->signal, 0);
    EXPECT_EQ(host.TaskCount(), 0u) << "its end was taken";
    EXPECT_THROW(host.WaitForTask(quick, 0ms), std::logic_error) << "its end is given once";

    const int slow = start("C:\\BIN\\SLOW", host::TaskFollowUp::Awaited);
    EXPECT_EQ(host.WaitForTask(slow, 50ms), std::nullopt) << "still running";
    EXPECT_EQ(host.TaskCount(), 1u);
    const host::TaskEnd stopped = host.StopTask(slow);
    EXPECT_EQ(stopped.signal, SIGTERM);
    EXPECT_EQ(stopped.exitCode, 128 + SIGTERM);
    EXPECT_EQ(host.TaskCount(), 0u);
    EXPECT_THROW(host.StopTask(slow), std::logic_error);

    start("C:\\BIN\\QUICK", host::TaskFollowUp::Detached);
    for (int i = 0; i < 1000 && host.TaskCount() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(host.TaskCount(), 0u) << "a detached task is forgotten as it ends";

    EXPECT_THROW(host.WaitForTask(4242, 0ms), std::logic_error);
    EXPECT_THROW(host.StopTask(4242), std::logic_error);
}

// A read-only folder takes no new entry and keeps what it holds; its files are written where
// they lie.
TYPED_TEST(HostContract, AReadOnlyFolderTakesNothingNew) {
    if (const char* notStaged = kNoReadOnlyFolders<TypeParam>)
        GTEST_SKIP() << notStaged;
    auto& host = this->subject;
    this->machine.AddFile("C:\\RO\\OLD.INI", "old\r\n");
    this->machine.AddFolder("C:\\RO\\EMPTY");
    this->machine.AddFile("C:\\RO\\FULL\\X.BIN", "x");
    this->machine.MakeReadOnly("C:\\RO");
    const struct {
        const char* call;
        std::function<void()> run;
        const char* error;
    } cases[] = {
        {"make a folder", [&] { host.MakeDirectory("C:\\RO\\NEW"); }, "70"},
        {"write a new file", [&] { host.WriteTextFile("C:\\RO\\NEW.INI", {"x"}); }, "70"},
        {"replace a new file", [&] { host.ReplaceTextFile("C:\\RO\\NEW.INI", {"x"}); }, "70"},
        {"remove a folder", [&] { host.RemoveDirectory("C:\\RO\\EMPTY"); }, "70"},
        {"clear a folder", [&] { host.ClearFolder("C:\\RO\\FULL"); }, "70"},
        {"write a file there", [&] { host.WriteTextFile("C:\\RO\\OLD.INI", {"written"}); }, "none"},
        {"replace a file there", [&] { host.ReplaceTextFile("C:\\RO\\OLD.INI", {"again"}); },
         "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.run), c.error) << c.call;
    EXPECT_EQ(this->machine.Content("C:\\RO\\OLD.INI"), "again\r\n");
    EXPECT_FALSE(this->machine.Exists("C:\\RO\\NEW.INI"));
    EXPECT_TRUE(host.IsDirectory("C:\\RO\\EMPTY"));
    EXPECT_TRUE(host.IsDirectory("C:\\RO\\FULL")) << "its files went, the folder stays";
    EXPECT_EQ(host.FindFirstFile("C:\\RO\\FULL\\*.*"), "");

    // Root may delete and link in any folder; a user cannot.
    const ChildReport run = this->machine.AsUserBoundByModes([&] {
        return ErrorOf([&] { host.DeleteFiles("C:\\RO\\OLD.INI"); }) + " " +
               ErrorOf([&] { host.LinkOrCopyFile("C:\\DIR\\B.BIN", "C:\\RO\\B.BIN"); });
    });
    if (run.notRun)
        GTEST_SKIP() << "needs a user whom file modes bind: " << *run.notRun;
    EXPECT_EQ(run.report, "70 70");
}

// A read-only file is neither written nor deleted.
TYPED_TEST(HostContract, AReadOnlyFileStaysAsItIs) {
    auto& host = this->subject;
    this->machine.MakeReadOnly("C:\\DIR\\A.BIN");
    const struct {
        const char* call;
        std::function<void()> run;
        const char* error;
    } cases[] = {
        {"write a read-only file", [&] { host.WriteTextFile("C:\\DIR\\A.BIN", {"x"}); }, "70"},
        {"replace a read-only file", [&] { host.ReplaceTextFile("C:\\DIR\\A.BIN", {"x"}); }, "70"},
        {"delete a read-only file", [&] { host.DeleteFiles("C:\\DIR\\A.BIN"); }, "75"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.run), c.error) << c.call;
    EXPECT_EQ(this->machine.Content("C:\\DIR\\A.BIN"), "a");
}

// Whatever is written is read back: a text over the limit is refused as it is written, and as
// it is read when the lines asked for lie beyond it. UTF-16 with a byte-order mark is read as
// the text it holds.
TYPED_TEST(HostContract, TextFilesHoldAtMostFourMiBAndUtf16IsReadAsItsText) {
    auto& host = this->subject;
    constexpr std::size_t kLimit = 4 * 1024 * 1024;
    const std::string line(1022, 'x');  // 1 KiB with its CR LF
    const std::vector<std::string> full(kLimit / 1024, line);
    host.WriteTextFile("C:\\FULL.TXT", full);
    EXPECT_EQ(this->machine.Content("C:\\FULL.TXT").size(), kLimit);
    EXPECT_EQ(host.ReadTextFile("C:\\FULL.TXT").size(), full.size());
    std::vector<std::string> over = full;
    over.push_back("");
    EXPECT_EQ(ErrorOf([&] { host.WriteTextFile("C:\\FULL.TXT", over); }), "75");
    EXPECT_EQ(ErrorOf([&] { host.ReplaceTextFile("C:\\FULL.TXT", over); }), "75");
    EXPECT_EQ(ErrorOf([&] { host.WriteTextFile("C:\\OVER.TXT", over); }), "75");
    EXPECT_EQ(this->machine.Content("C:\\FULL.TXT").size(), kLimit) << "the old text stays";
    EXPECT_FALSE(this->machine.Exists("C:\\OVER.TXT"));

    this->machine.AddFile("C:\\LONG.TXT", this->machine.Content("C:\\FULL.TXT") + "beyond\r\n");
    EXPECT_EQ(host.ReadTextFile("C:\\LONG.TXT", 3), (std::vector<std::string>(3, line)));
    EXPECT_EQ(host.ReadTextFile("C:\\LONG.TXT", full.size()).size(), full.size());
    EXPECT_EQ(ErrorOf([&] { host.ReadTextFile("C:\\LONG.TXT"); }), "75");

    using namespace std::string_literals;
    this->machine.AddFile("C:\\LE.TXT", "\xFF\xFE"s + "a\0\r\0\n\0\xE9\0"s);
    this->machine.AddFile("C:\\BE.TXT", "\xFE\xFF"s + "\0a\0\r\0\n\0\xE9"s);
    for (const char* file : {"C:\\LE.TXT", "C:\\BE.TXT"})
        EXPECT_EQ(host.ReadTextFile(file), (std::vector<std::string>{"a", "\xC3\xA9"})) << file;
}

// A plain write never goes through a link; a replacement keeps the link and gives its file the
// new text.
TYPED_TEST(HostContract, OnlyAReplacementWritesThroughALink) {
    auto& host = this->subject;
    host.LinkOrCopyFile("C:\\DIR\\b.bin", "C:\\LINKED.BIN");
    if constexpr (kLinksAreSecondNames<TypeParam>) {
        // A second name is the file itself: no link to write through, and the file keeps
        // each new text.
        EXPECT_FALSE(host.IsLink("C:\\LINKED.BIN"));
        host.WriteTextFile("C:\\LINKED.BIN", {"written"});
        EXPECT_EQ(this->machine.Content("C:\\DIR\\b.bin"), "written\r\n");
        host.ReplaceTextFile("C:\\LINKED.BIN", {"replaced"});
        EXPECT_EQ(this->machine.Content("C:\\LINKED.BIN"), "replaced\r\n");
        return;
    }
    EXPECT_EQ(ErrorOf([&] { host.WriteTextFile("C:\\LINKED.BIN", {"written"}); }), "75");
    EXPECT_EQ(this->machine.Content("C:\\DIR\\b.bin"), "b");
    host.ReplaceTextFile("C:\\LINKED.BIN", {"replaced"});
    EXPECT_EQ(this->machine.Content("C:\\DIR\\b.bin"), "replaced\r\n");
    EXPECT_TRUE(host.IsLink("C:\\LINKED.BIN"));
    EXPECT_FALSE(host.IsLink("C:\\DIR\\b.bin"));
}

// A folder of the launcher's own goes with its files and the unpacker's staging folders; one
// that holds anything else stays, refused as not empty once its files are gone, and one that
// holds no file is left as it is.
TYPED_TEST(HostContract, ClearingAFolderTakesItsFilesAndTheUnpackersLeftoversOnly) {
    auto& host = this->subject;
    this->machine.AddFile("C:\\CV.TMP\\GAME.BIN", "g");
    this->machine.AddFile("C:\\CV.TMP\\.pkunzip-abc123\\PART.BIN", "p");
    host.ClearFolder("C:\\CV.TMP");
    EXPECT_FALSE(this->machine.Exists("C:\\CV.TMP"));

    this->machine.AddFile("C:\\KEPT\\GAME.BIN", "g");
    this->machine.AddFolder("C:\\KEPT\\OTHER");
    this->machine.AddFile("C:\\KEPT\\.pkunzip-abc123", "a file of that name is someone else's");
    EXPECT_EQ(ErrorOf([&] { host.ClearFolder("C:\\KEPT"); }), "75");
    EXPECT_FALSE(this->machine.Exists("C:\\KEPT\\GAME.BIN"));
    EXPECT_TRUE(this->machine.Exists("C:\\KEPT\\OTHER"));
    EXPECT_TRUE(this->machine.Exists("C:\\KEPT\\.pkunzip-abc123"));

    this->machine.AddFolder("C:\\NOFILE\\.pkunzip-abc123");
    host.ClearFolder("C:\\NOFILE");
    EXPECT_TRUE(this->machine.Exists("C:\\NOFILE\\.pkunzip-abc123")) << "no file, nothing done";

    host.ClearFolder("C:\\NONE");
    host.ClearFolder("C:\\NONE\\DEEPER");
    EXPECT_EQ(this->machine.Content("C:\\DIR\\A.BIN"), "a");
}

// Whether someone else could have written a file; a file that is not there has nothing to
// trust.
TYPED_TEST(HostContract, AFileOthersCouldWriteIsNamedForeign) {
    if (const char* notStaged = kNoForeignFiles<TypeParam>)
        GTEST_SKIP() << notStaged;
    auto& host = this->subject;
    this->machine.MakeForeign("C:\\DIR\\A.BIN");
    EXPECT_TRUE(host.ForeignControl("C:\\DIR\\A.BIN"));
    EXPECT_EQ(host.ForeignControl("C:\\DIR\\b.bin"), std::nullopt);
    EXPECT_EQ(host.ForeignControl("C:\\DIR\\NONE.BIN"), std::nullopt);
}

}  // namespace
}  // namespace cartivo::test
