// SPDX-License-Identifier: GPL-3.0-or-later
// The host of a platform that has none yet: every call of the platform's interface links, and
// answers with a typed error that says why instead of doing nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <system_error>

#include "host/end_requests.h"
#include "host/file_lock.h"
#include "host/host_error.h"
#include "host/host_setup.h"
#include "host/local_channel.h"
#include "host/unpack_files.h"

namespace cartivo::host {
namespace {

using namespace std::chrono_literals;

// Makes each call of the table once and demands a HostError with the same number and a message
// that begins with what could not be done. The table mixes free functions, constructors and
// methods, so each row wraps its call in a lambda. Rows are independent, and a call that returns
// is noted without ending the loop.
TEST(UnimplementedHost, EveryCallThrowsThatThePlatformHasNoHostYet) {
    struct Case {
        const char* call;
        // Results are thrown away and constructed objects end with the lambda, so that calls of
        // every type fit one signature.
        std::function<void()> run;
        std::string message;
    };
    // The two rows of TryLockFile differ in their message: when a second name is given, that name
    // is shown instead of the path of the lock.
    const Case cases[] = {
        {"MakeHost", [] { MakeHost({}); }, "Cannot make the host"},
        {"TryLockFile", [] { TryLockFile("cartivo.lock"); }, "Cannot lock cartivo.lock"},
        {"TryLockFile by its name", [] { TryLockFile("cartivo.lock", "Cartivo.ini"); },
         "Cannot lock Cartivo.ini"},
        {"ReadLockNote", [] { ReadLockNote("cartivo.lock"); },
         "Cannot read the lock note of cartivo.lock"},
        {"ChannelListener", [] { ChannelListener listener("cartivo.socket"); },
         "Cannot listen on cartivo.socket"},
        {"ConnectToChannel", [] { ConnectToChannel("cartivo.socket", 1ms); },
         "Cannot connect to cartivo.socket"},
        {"LongestChannelPath", [] { LongestChannelPath(); },
         "Cannot tell the longest path of a listener"},
        {"IsPrivateFolder", [] { IsPrivateFolder("run"); },
         "Cannot tell whether run is a private folder"},
        {"ChannelEnd::ReadAvailable",
         [] {
             std::string into;
             // Making the end must succeed even with a handle of -1, because the expected message
             // belongs to the read. The same holds for the waiting and writing rows and for
             // NewFile.
             ChannelEnd(-1).ReadAvailable(into, 1);
         },
         "Cannot read from a connection"},
        {"ChannelEnd::WaitReadable", [] { ChannelEnd(-1).WaitReadable(1ms); },
         "Cannot wait on a connection"},
        {"ChannelEnd::WriteAll", [] { ChannelEnd(-1).WriteAll("x", 1ms); },
         "Cannot write to a connection"},
        {"EndRequests", [] { EndRequests requests; },
         "Cannot watch the requests that the program end"},
        {"UnpackPaths", [] { UnpackPaths paths; }, "Cannot read the drives"},
        {"HeldStopRequests", [] { HeldStopRequests held; },
         "Cannot hold back the requests to stop"},
        {"Utf8Characters", [] { Utf8Characters utf8; }, "Cannot read names in UTF-8"},
        {"HeldFolder", [] { HeldFolder folder("OUT"); }, "Cannot open OUT"},
        {"NamesIn",
         [] {
             std::error_code error;
             // The call has an error code to report through, yet it must throw here all the same;
             // the code is not looked at.
             NamesIn("OUT", error);
         },
         "Cannot read OUT"},
        {"MakeUniqueFolder",
         [] {
             int error = 0;
             // Here too the error number is only there to complete the call: the failure must
             // arrive as an exception.
             MakeUniqueFolder("OUT", ".staging-XXXXXX", error);
         },
         "Cannot make a folder in OUT"},
        {"NewFile::Create", [] { NewFile().Create("GAME.BIN"); }, "Cannot make GAME.BIN"},
        {"NewFile::Write", [] { NewFile().Write("x"); }, "Cannot write a file"},
        {"NewFile::Close", [] { NewFile().Close(); }, "Cannot close a file"},
        {"MoveWithoutReplacing", [] { MoveWithoutReplacing("A.BIN", "B.BIN"); },
         "Cannot move A.BIN to B.BIN"},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            // This notes the failure and lets the loop go on, so one run shows every call that
            // wrongly returned. An exception of another type is not caught and ends the test at
            // its row.
            ADD_FAILURE() << c.call << " returned";
        } catch (const HostError& error) {
            EXPECT_EQ(error.number(), HostErrorNumber::DeviceUnavailable) << c.call;
            // The row holds the first half only. For the lock by its name the whole text is
            // "Cannot lock Cartivo.ini: this platform has no host yet".
            EXPECT_EQ(std::string(error.what()), c.message + ": this platform has no host yet")
                << c.call;
        }
    }
}

}  // namespace
}  // namespace cartivo::host
