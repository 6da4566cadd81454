// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the host interface that the launcher relies on, held against the Linux host and
// the fake host alike: the launch tests on the fake host mean something only while both agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <type_traits>

#include "host/host_error.h"
#include "host/host_setup.h"
#include "host/linux/drive_map.h"
#include "tests/support/child_check.h"
#include "tests/support/fake_host.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::test {
namespace {

using host::HostError;
using host::HostErrorNumber;

// The Linux host in a temporary prefix, laid out through real folders and files.
class LinuxMachine {
public:
    host::Host& Host() { return *host_; }
    void AddFolder(const std::string& dosPath) { fs::create_directories(Native(dosPath)); }
    void AddFile(const std::string& dosPath, const std::string& content) {
        const fs::path native = Native(dosPath);
        fs::create_directories(native.parent_path());
        WriteFile(native, content);
    }
    std::string Content(const std::string& dosPath) { return ReadFile(Native(dosPath)); }
    std::string NativeOf(const std::string& dosPath) const { return Native(dosPath).string(); }
    // A folder that may be entered but not listed.
    void MakeUnlistable(const std::string& dosPath) {
        fs::permissions(Native(dosPath), static_cast<fs::perms>(0311));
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

    TempPrefix prefix_;
    std::unique_ptr<host::Host> host_ = host::MakeHost({prefix_.path(), std::vector<fs::path>{}});
};

class FakeMachine {
public:
    FakeMachine() { host_.SetNativeFolder('C', "/native/c"); }
    host::Host& Host() { return host_; }
    void AddFolder(const std::string& dosPath) { host_.AddFolder(dosPath); }
    void AddFile(const std::string& dosPath, const std::string& content) {
        host_.AddFile(dosPath, content);
    }
    std::string Content(const std::string& dosPath) {
        return host_.Content(dosPath).value_or("(none)");
    }
    void MakeUnlistable(const std::string& dosPath) {
        host_.FailOn(Operation::List, dosPath, HostErrorNumber::PermissionDenied);
    }
    ChildReport AsUserBoundByModes(const std::function<std::string()>& check) {
        return {std::nullopt, check()};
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
};

class MachineNames {
public:
    template <typename Machine>
    static std::string GetName(int) {
        return std::is_same_v<Machine, LinuxMachine> ? "LinuxHost" : "FakeHost";
    }
};

using Machines = ::testing::Types<LinuxMachine, FakeMachine>;
TYPED_TEST_SUITE(HostContract, Machines, MachineNames);

TYPED_TEST(HostContract, SearchesAndListingsSeeOrdinaryFilesThatAreNotHidden) {
    host::Host& host = this->machine.Host();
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
    host::Host& host = this->machine.Host();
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
    host::Host& host = this->machine.Host();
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
    host::Host& host = this->machine.Host();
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
    host::Host& host = this->machine.Host();
    host.WriteTextFile("C:\\DIR\\NEW.INI", {"first", "", "Pok\xC3\xA9mon"});
    EXPECT_EQ(this->machine.Content("C:\\DIR\\NEW.INI"), "first\r\n\r\nPok\xC3\xA9mon\r\n");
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
    host::Host& host = this->machine.Host();
    host.MakeDirectory("C:\\CV.TMP");
    host.LinkOrCopyFile("C:\\DIR\\A.BIN", "C:\\CV.TMP\\A.BIN");
    EXPECT_TRUE(host.SameFile("C:\\CV.TMP\\A.BIN", "c:\\dir\\a.bin"));
    EXPECT_FALSE(host.SameFile("C:\\CV.TMP\\A.BIN", "C:\\DIR\\B.BIN"));
    EXPECT_FALSE(host.SameFile("C:\\CV.TMP\\A.BIN", "C:\\NONE.BIN"));
    EXPECT_EQ(host.ListFiles("C:\\CV.TMP", "*.*"), std::vector<std::string>{"A.BIN"});

    host.LinkOrCopyFile("C:\\DIR\\c.MD", "C:\\CV.TMP\\C.MD");
    host.DeleteFiles("C:\\DIR\\c.MD");
    EXPECT_EQ(host.FindFirstFile("C:\\CV.TMP\\C.MD"), "C.MD");
    EXPECT_EQ(host.ListFiles("C:\\CV.TMP", "*.*"), std::vector<std::string>{"A.BIN"});
    EXPECT_FALSE(host.SameFile("C:\\CV.TMP\\C.MD", "C:\\CV.TMP\\C.MD"));

    host.DeleteFiles("C:\\CV.TMP\\*.*");
    host.RemoveDirectory("C:\\CV.TMP");
    EXPECT_EQ(this->machine.Content("C:\\DIR\\A.BIN"), "a") << "the links went alone";
}

TYPED_TEST(HostContract, EachDriveKeepsItsCurrentFolderAsSpeltOnTheDrive) {
    host::Host& host = this->machine.Host();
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
}

TYPED_TEST(HostContract, ANativeFileHandedOverGetsItsDosPathOrARefusalThatNamesIt) {
    host::Host& host = this->machine.Host();
    EXPECT_EQ(host.DosPathOfNative(this->machine.NativeOf("C:\\Dir\\b.bin")), "C:\\Dir\\b.bin");
    struct Refusal {
        const char* dosPath;
        HostErrorNumber number;
    };
    for (const Refusal& refusal : {Refusal{"C:\\Dir\\Sub.bin", HostErrorNumber::BadFileName},
                                   Refusal{"C:\\Dir\\none.bin", HostErrorNumber::FileNotFound}}) {
        const std::string native = this->machine.NativeOf(refusal.dosPath);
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
    host::Host& host = this->machine.Host();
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

}  // namespace
}  // namespace cartivo::test
