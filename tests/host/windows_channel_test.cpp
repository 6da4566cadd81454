// SPDX-License-Identifier: GPL-3.0-or-later
// The channel between starts on Windows under Wine: named pipes between real processes of
// ours, one listener to a name, no wait past its limit, and a pipe the user's alone.
#include <gtest/gtest.h>

#include "host/windows/windows_api.h"

#include <aclapi.h>
#include <sddl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "host/host_error.h"
#include "host/local_channel.h"
#include "host/windows/pipe_name.h"
#include "host/windows/unique_handle.h"
#include "host/windows/user_security.h"
#include "host/windows/wide_text.h"
#include "tests/host/channel_steps.h"
#include "tests/host/windows_access.h"

namespace cartivo::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far more than any limit here: a call that returns within it did not wait for ever.
constexpr auto kGrace = 10s;

// A path of the build machine is reached through Z:.
std::string NativeOf(std::string path) {
    // Only a path that starts with a slash is changed: "/home/x" becomes "Z:\home\x", while "C:\x"
    // passes as it is.
    if (path.starts_with('/')) {
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        path = "Z:" + path;
    }
    return path;
}

std::wstring PeerProgram() {
    return Utf8ToWide(NativeOf(CARTIVO_CHANNEL_PEER));
}

// channel_peer in a process of its own, its output read through a pipe.
class Peer {
public:
    // Starts the program with its output and its errors going into one pipe. The checks here are
    // expectations because the asserting macros cannot be used in a constructor.
    explicit Peer(const std::wstring& arguments) {
        // Both ends of the pipe are made inheritable. The child needs the writing end; the reading
        // end is taken out of the inheritance below.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        EXPECT_TRUE(::CreatePipe(&read, &write, &inherited, 0));
        output_ = UniqueHandle(read);
        // Our copy of the writing end has to close when the constructor returns. While it stayed
        // open the pipe would not break at the child's end, and WaitForOutput would wait to its
        // limit for a peer that is gone.
        const UniqueHandle childEnd(write);
        ::SetHandleInformation(output_.get(), HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = childEnd.get();
        start.hStdError = childEnd.get();
        // STARTF_USESTDHANDLES makes the child take all three handles from here, so the input has
        // to be given too.
        start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        // The program is quoted because its path may hold blanks. CreateProcessW may write into
        // the command line, hence a string of our own and not a literal.
        std::wstring commandLine = L"\"" + PeerProgram() + L"\" " + arguments;
        PROCESS_INFORMATION started{};
        EXPECT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &start, &started))
            << ::GetLastError();
        process_ = UniqueHandle(started.hProcess);
        // Nobody needs the thread's handle, and closing it leaves the process running.
        const UniqueHandle thread(started.hThread);
    }
    // Ends a peer that is still running and waits until it is gone, so that it cannot keep the
    // channel's name from the next test.
    ~Peer() {
        if (process_.valid() && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.get(), 9);
            ::WaitForSingleObject(process_.get(), INFINITE);
        }
    }

    // What it has printed once its output holds the text, or by the limit.
    std::string WaitForOutput(const std::string& text, std::chrono::milliseconds limit = 20s) {
        // A read on this pipe would block without any limit. So the loop first asks how much is
        // there, sleeps for 10 ms when it is nothing, and reads only what has been reported.
        const auto end = Clock::now() + limit;
        while (said_.find(text) == std::string::npos && Clock::now() < end) {
            DWORD waiting = 0;
            if (!::PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &waiting, nullptr))
                break;  // it has ended and closed its output
            if (waiting == 0) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            // Asking for exactly the bytes that are waiting keeps ReadFile from blocking.
            std::string chunk(waiting, '\0');
            DWORD got = 0;
            if (!::ReadFile(output_.get(), chunk.data(), waiting, &got, nullptr))
                break;
            said_.append(chunk, 0, got);
        }
        // The caller has to look for the text itself: after the limit, or when the peer has ended
        // early, this is whatever came until then.
        return said_;
    }
    // Its exit code once it has ended, within the limit; 259 (still running) after it.
    DWORD Wait(std::chrono::milliseconds limit = 20s) {
        ::WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count()));
        DWORD code = 0;
        ::GetExitCodeProcess(process_.get(), &code);
        return code;
    }
    // Ends the process at once, without any clean-up of its own. TerminateProcess does not wait
    // for the end, so the wait is what makes the process surely gone on return.
    void Kill() {
        ::TerminateProcess(process_.get(), 9);
        ::WaitForSingleObject(process_.get(), INFINITE);
    }

private:
    UniqueHandle process_;
    UniqueHandle output_;
    // Grows over the calls, so text that was read while waiting for something else is still found
    // later.
    std::string said_;
};

// Gives each test an empty folder and one channel path in it. Tests that need a second channel add
// to that path.
class WindowsChannel : public ::testing::Test {
protected:
    WindowsChannel() {
        // A run that was broken off may have left its folder behind.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~WindowsChannel() override {
        // With an error code the removal cannot throw, which a destructor must not do.
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    // The quotes keep a path with blanks one argument of the peer.
    static std::wstring Quoted(const std::string& text) { return L"\"" + Utf8ToWide(text) + L"\""; }

    fs::path folder_ = L"C:\\CvChannel";
    // The channel's path names a file that is never made: only its name is used.
    std::string path_ = (folder_ / L"cartivo-test.socket").string();
};

// Gives the file or folder the access list of the SDDL text, its entries only.
void SetAccess(const fs::path& path, const std::string& entries) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // "D:" begins the access list and "P" protects it from inherited entries, so "(A;;FA;;;SY)"
    // becomes "D:P(A;;FA;;;SY)". A failed assertion leaves only this function; the calling test
    // goes on.
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        Utf8ToWide("D:P" + entries).c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    // Points into the descriptor, which therefore has to live until the list has been set.
    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    std::wstring native = path.wstring();
    // The protected flag keeps the entries of the parent folder out. Without it they would be
    // added to the list, and a folder meant for the user alone could let others in.
    EXPECT_EQ(
        ::SetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr),
        static_cast<DWORD>(ERROR_SUCCESS));
    ::LocalFree(descriptor);
}

TEST_F(WindowsChannel, AStartInAnotherProcessHearsAndAnswers) {
    Peer listening(L"listen " + Quoted(path_));
    // The peer prints this word once it listens. Connecting only then keeps the time its process
    // takes to start out of the limit below.
    ASSERT_NE(listening.WaitForOutput("listening").find("listening"), std::string::npos);
    std::optional<ChannelEnd> asker = ConnectToChannel(path_, 5s);
    ASSERT_TRUE(asker);
    ASSERT_TRUE(asker->WriteAll("C:\\GAMES\\SONIC.BIN\n", 5s));
    std::string answer;
    // Reads until the other end closes, when ReadAvailable gives false, or until nothing has come
    // for 10 s. Each read appends to the answer.
    while (asker->WaitReadable(10s) && asker->ReadAvailable(answer, 1000)) {
    }
    EXPECT_EQ(answer, "kC:\\GAMES\\SONIC.BIN\n") << "the answer, then the end";
    EXPECT_EQ(listening.Wait(), 0u);
}

TEST_F(WindowsChannel, AListenerHearsAStartInAnotherProcess) {
    // Made before the peer starts, so that the peer finds somebody listening at once.
    ChannelListener listener(path_);
    Peer sender(L"send " + Quoted(path_) + L" hello");
    std::optional<ChannelEnd> answerer;
    ASSERT_TRUE(WaitUntilAccepted(listener, answerer));
    std::string received;
    // The message may arrive in pieces, so the newline and not the first read tells that it is
    // complete.
    while (received.find('\n') == std::string::npos && answerer->WaitReadable(10s) &&
           answerer->ReadAvailable(received, 1000)) {
    }
    EXPECT_EQ(received, "hello\n");
    ASSERT_TRUE(answerer->WriteAll("k", 5s));
    // Closes this end, so that nothing more can follow the answer.
    answerer.reset();
    EXPECT_EQ(sender.WaitForOutput("k"), "k");
    EXPECT_EQ(sender.Wait(), 0u);
}

TEST_F(WindowsChannel, AReaderTakesNoMoreThanItAsksFor) {
    ChannelListener listener(path_);
    std::optional<ChannelEnd> sender = ConnectToChannel(path_, 1s);
    std::optional<ChannelEnd> reader;
    ASSERT_TRUE(sender && WaitUntilAccepted(listener, reader));
    // The write has to finish although nobody has read yet, so the pipe must have room for all
    // 30000 bytes.
    ASSERT_TRUE(sender->WriteAll(std::string(30000, 'x'), 5s));
    std::string received;
    ASSERT_TRUE(reader->WaitReadable(1s));
    EXPECT_TRUE(reader->ReadAvailable(received, 1000));
    EXPECT_EQ(received.size(), 1000u);
    EXPECT_TRUE(reader->WaitReadable(0ms)) << "what is left is still there to read";
    // The text is added to what is already there: 1000 and then 5000 make 6000, with 24000 still
    // in the pipe.
    EXPECT_TRUE(reader->ReadAvailable(received, 5000));
    EXPECT_EQ(received.size(), 6000u);
}

// The event the window watches: set while something waits to be read, clear while nothing
// does, so that it neither misses a message nor wakes the window for nothing.
TEST_F(WindowsChannel, TheWatchedEventIsSetOnlyWhileSomethingWaits) {
    ChannelListener listener(path_);
    // A wait of 0 ms only asks for the state of the event. Before any start has connected it must
    // be clear.
    EXPECT_EQ(::WaitForSingleObject(reinterpret_cast<HANDLE>(listener.handle()), 0),
              static_cast<DWORD>(WAIT_TIMEOUT));
    std::optional<ChannelEnd> asker = ConnectToChannel(path_, 1s);
    ASSERT_TRUE(asker);
    EXPECT_EQ(::WaitForSingleObject(reinterpret_cast<HANDLE>(listener.handle()), 5000),
              WAIT_OBJECT_0)
        << "a connection waits";
    // The answering end has an event of its own, which starts clear because nothing has been sent
    // yet.
    std::optional<ChannelEnd> answerer = listener.Accept();
    ASSERT_TRUE(answerer);
    const auto ready = reinterpret_cast<HANDLE>(answerer->handle());
    EXPECT_EQ(::WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(asker->WriteAll("abc", 1s));
    EXPECT_EQ(::WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
    std::string received;
    // It asks for 16 bytes and gets the 3 that are there. That empties the pipe, so the event must
    // be clear afterwards.
    EXPECT_TRUE(answerer->ReadAvailable(received, 16));
    EXPECT_EQ(received, "abc");
    EXPECT_EQ(::WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "all of it taken";
    // The end of the connection sets the event as well, so whoever watches it learns of both
    // through one handle.
    asker.reset();
    EXPECT_EQ(::WaitForSingleObject(ready, 5000), WAIT_OBJECT_0) << "the other end went";
}

TEST_F(WindowsChannel, ASecondListenerOnTheNameIsRefused) {
    {
        ChannelListener first(path_);
        try {
            // The name is taken within this very process, and the refusal must say which path it
            // was.
            ChannelListener second(path_);
            FAIL() << "two listened on one name";
        } catch (const HostError& error) {
            EXPECT_EQ(error.number(), HostErrorNumber::PathFileAccessError);
            EXPECT_NE(std::string(error.what()).find(path_), std::string::npos) << error.what();
        }
        // The refused attempt must not have disturbed the listener that was there first.
        EXPECT_TRUE(ConnectToChannel(path_, 1s)) << "the first still listens";
    }
    // The first listener went with its block, so the peer can take the same name from another
    // process.
    Peer holding(L"hold " + Quoted(path_));
    ASSERT_NE(holding.WaitForOutput("listening").find("listening"), std::string::npos);
    EXPECT_THROW(ChannelListener refused(path_), HostError) << "one in another process";
    // A pipe that another program made at the name first is not joined either.
    const std::optional<std::wstring> name = PipeNameOf(path_ + ".squatted", CurrentUser());
    ASSERT_TRUE(name);
    // This pipe is made directly at the name the listener would use, and it admits any number of
    // further instances. So the limit of instances is not what stops the listener: it must refuse
    // to join by itself. The ending ".squatted" keeps the name apart from the one that the peer
    // still holds.
    const UniqueHandle squatter(::CreateNamedPipeW(name->c_str(), PIPE_ACCESS_DUPLEX,
                                                   PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 512,
                                                   512, 0, nullptr));
    ASSERT_TRUE(squatter.valid());
    EXPECT_THROW(ChannelListener refused(path_ + ".squatted"), HostError);
}

TEST_F(WindowsChannel, TheNameOfAListenerWhoseProcessEndedIsFree) {
    Peer holding(L"hold " + Quoted(path_));
    ASSERT_NE(holding.WaitForOutput("listening").find("listening"), std::string::npos);
    holding.Kill();  // ended without its clean-up
    // Nobody listening is no error: the call gives no connection once its limit has passed.
    EXPECT_FALSE(ConnectToChannel(path_, 100ms)) << "nobody listens any more";
    // The name must be free again without any help from the killed process, or a crash would block
    // every later start.
    ChannelListener listener(path_);
    EXPECT_TRUE(ConnectToChannel(path_, 1s));
}

TEST_F(WindowsChannel, NothingWaitsPastItsLimit) {
    struct Case {
        const char* what;
        std::chrono::milliseconds limit;
    };
    // Runs the call and passes its result on. Only the upper bound is checked: a limit of 300 ms
    // allows anything below 10.3 s, which leaves room for a slow machine but still tells a call
    // that hangs.
    auto returnsInTime = [](std::chrono::milliseconds limit, auto&& call) {
        const auto start = Clock::now();
        const bool result = call();
        EXPECT_LT(Clock::now() - start, limit + kGrace);
        return result;
    };
    EXPECT_FALSE(returnsInTime(2s, [&] { return ConnectToChannel(path_, 2s).has_value(); }))
        << "nobody listens";
    ChannelListener listener(path_);
    // Accept is never called in this test, so this connection stays open without an answerer, and
    // the next attempt finds no free place.
    std::optional<ChannelEnd> first = ConnectToChannel(path_, 1s);
    ASSERT_TRUE(first);
    EXPECT_FALSE(returnsInTime(300ms, [&] { return ConnectToChannel(path_, 300ms).has_value(); }))
        << "the listener takes no connection";
    EXPECT_FALSE(returnsInTime(100ms, [&] { return first->WaitReadable(100ms); }))
        << "nothing comes";
    // 1 << 20 is 1048576 bytes. The write fills the pipe and must then give up at its limit
    // instead of blocking.
    const std::string tooMuch(1 << 20, 'x');  // more than the pipe holds, and nobody reads
    EXPECT_FALSE(returnsInTime(300ms, [&] { return first->WriteAll(tooMuch, 300ms); }));
}

// What works on every host is the contract's (local_channel_contract_test.cpp); here what is
// the named pipe's own.
TEST_F(WindowsChannel, TwoPathsMeetAtTwoNamesOfTheUsersOwnHoweverLong) {
    const Sid user = CurrentUser();
    const std::optional<std::wstring> one = PipeNameOf(path_, user);
    const std::optional<std::wstring> other = PipeNameOf(path_ + "2", user);
    ASSERT_TRUE(one && other);
    EXPECT_NE(*one, *other);
    // The user's identifier is part of the name, so two users with the same path do not meet at
    // one pipe.
    EXPECT_NE(one->find(Utf8ToWide(user.Text())), std::wstring::npos) << WideToUtf8(*one);
    // Fills the path up to exactly the longest length that is allowed. The subtraction counts on
    // path_ being shorter than that.
    const std::string longest = path_ + std::string(LongestChannelPath() - path_.size(), 'a');
    for (const std::string& path : {path_, longest}) {
        const std::optional<std::wstring> name = PipeNameOf(path, user);
        ASSERT_TRUE(name);
        EXPECT_LT(name->size(), 256u) << "a pipe's name holds 256 characters at most";
    }
    ChannelListener listener(path_);
    // A listener at one path must not be reached through another that differs only in its last
    // character.
    EXPECT_FALSE(ConnectToChannel(path_ + "2", 100ms));
    // Unix sockets have room for about a hundred bytes of path. A named pipe does not have that
    // limit, so this path has to work here.
    const std::string longerThanASocketTakes = path_ + std::string(200, 'b');
    ChannelListener longer(longerThanASocketTakes);
    EXPECT_TRUE(ConnectToChannel(longerThanASocketTakes, 1s));
}

// What of the pipe's security Wine keeps can be read back: the user alone may open it.
TEST_F(WindowsChannel, ThePipeLetsTheUserAloneIn) {
    ChannelListener listener(path_);
    const std::optional<std::wstring> name = PipeNameOf(path_, CurrentUser());
    ASSERT_TRUE(name);
    // READ_CONTROL asks only for the right to read the security descriptor, not for any data.
    const UniqueHandle pipe(
        ::CreateFileW(name->c_str(), READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(pipe.valid()) << ::GetLastError();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetSecurityInfo(pipe.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "a pipe without an access list is open to all";
    // One entry is all there may be, since a second would let somebody else in.
    EXPECT_EQ(dacl->AceCount, 1);
    void* entry = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, &entry));
    // This layout fits only an entry that allows access, which the check of the type confirms. The
    // identifier lies inside the entry and begins at SidStart.
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_TRUE(CurrentUser().Is(const_cast<DWORD*>(&allowed->SidStart)));
    ::LocalFree(descriptor);
}

// Only a folder that is the user's alone holds the listener's lock: in any other, somebody else
// could put a lock of theirs at its name first. The system's own accounts may be there, as
// they are in every user's profile folder.
TEST_F(WindowsChannel, OnlyAFolderOfTheUsersOwnIsPrivate) {
    const std::string user = CurrentUser().Text();
    // In these entries A allows, FA is full access, FR is reading, SY is the system's account and
    // WD is everybody.
    const std::string own = "(A;;FA;;;SY)(A;;FA;;;" + user + ")";
    struct Case {
        const char* what;
        // The folder is made when its row runs, so a skipped row makes nothing.
        std::function<fs::path()> make;
        bool isPrivate;
    };
    const fs::path top = folder_;
    const Case cases[] = {
        {"the user's and the system's alone",
         [&] {
             fs::create_directory(top / "own");
             SetAccess(top / "own", own);
             return top / "own";
         },
         true},
        {"the user's alone",
         [&] {
             fs::create_directory(top / "alone");
             SetAccess(top / "alone", "(A;;FA;;;" + user + ")");
             return top / "alone";
         },
         true},
        {"that everybody may read",
         [&] {
             fs::create_directory(top / "read");
             SetAccess(top / "read", own + "(A;;FR;;;WD)");
             return top / "read";
         },
         false},
        {"that everybody may change",
         [&] {
             fs::create_directory(top / "open");
             SetAccess(top / "open", own + "(A;;FA;;;WD)");
             return top / "open";
         },
         false},
        {"a file of the user's alone",
         [&] {
             std::ofstream(top / "file") << "x";
             SetAccess(top / "file", own);
             return top / "file";
         },
         false},
        {"missing", [&] { return top / "missing"; }, false},
    };
    // Made by the test's runner, on Wine from the Unix side.
    if (const char* made = std::getenv("CARTIVO_PRIVATE_FOLDER"))
        EXPECT_TRUE(IsPrivateFolder(NativeOf(made))) << made;
    else
        ADD_FAILURE() << "no private folder made; run through run_on_wine_drives.sh";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the rows that expect a private folder are skipped; the refusals are checked on Wine
        // too. What a private folder looks like there is covered by the one that the runner made.
        if (c.isPrivate && test::OnWine()) {
            std::cout << "[ SKIPPED  ] " << c.what
                      << ": Wine takes no access away, and leaves everybody reading\n";
            continue;
        }
        // Making the folder comes first, as the argument of the call, so its access list is in
        // place when it is judged.
        EXPECT_EQ(IsPrivateFolder(c.make().string()), c.isPrivate);
    }
}

}  // namespace
}  // namespace cartivo::host
