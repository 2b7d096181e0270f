// SingleInstanceTest: a second start hands its files to the running program over the instance
// socket; damaged requests are refused whole; a socket file left behind does not stop a new start.
#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/web/Sockets.h"
#include "platform/events/EventLoop.h"
#include "support/Patience.h"

namespace vek {
namespace {

// Lets a case mix letters and numbers in one brace list. Each int is narrowed to uint8_t, so only
// values from 0 to 255 keep their value.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int value : values)
        out.push_back(uint8_t(value));
    return out;
}

// Sends the bytes through a socket pair and reads them back as a request.
bool Receive(const std::vector<uint8_t>& bytes, std::vector<std::string>& files)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return false;
    SocketHandle writer(ends[0]);
    SocketHandle reader(ends[1]);
    SetSocketReceiveTimeout(reader.Get(), 1000);
    // With no bytes nothing is sent at all, so the "nothing" case sees only the end of the stream.
    if (!bytes.empty())
        (void)SocketSend(writer.Get(), bytes.data(), int64_t(bytes.size()));
    writer.Reset();  // the end of the stream: a cut-off request must not wait
    // The check after each refused case relies on this call changing files only when the whole
    // request is accepted.
    return ReceiveInstanceRequest(reader.Get(), files);
}

TEST(SingleInstance, RequestsRoundTripAndDamagedOnesAreRefusedWhole)
{
    std::vector<std::string> files;
    // A space and a non-ASCII letter in the paths must come back byte for byte.
    ASSERT_TRUE(Receive(EncodeInstanceRequest(std::vector<std::string>{"/a/b.vkx", "/c d/é.vek"}), files));
    EXPECT_EQ(files, (std::vector<std::string>{"/a/b.vkx", "/c d/é.vek"}));
    // An empty list is still a valid request: it returns true and leaves files empty.
    ASSERT_TRUE(Receive(EncodeInstanceRequest({}), files));
    EXPECT_TRUE(files.empty()) << "no files: only to the front";

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cases show a request's layout: the tag VEKO, then a four-byte big-endian file count,
    // then for each file a four-byte big-endian length and that many bytes. For example, 0,0,1,1
    // is a count of 257 and 0,0,0x10,1 is a length of 4097; both are refused.
    const Case cases[] = {
        {"nothing", {}},
        {"not ours", Bytes({'H', 'T', 'T', 'P', 0, 0, 0, 0})},
        {"cut off in the count", Bytes({'V', 'E', 'K', 'O', 0, 0})},
        {"too many files", Bytes({'V', 'E', 'K', 'O', 0, 0, 1, 1})},
        {"a file cut off", Bytes({'V', 'E', 'K', 'O', 0, 0, 0, 1, 0, 0, 0, 5, '/', 'a'})},
        {"an empty path", Bytes({'V', 'E', 'K', 'O', 0, 0, 0, 1, 0, 0, 0, 0})},
        {"a path longer than the limit", Bytes({'V', 'E', 'K', 'O', 0, 0, 0, 1, 0, 0, 0x10, 1})},
        {"a zero byte in a path", Bytes({'V', 'E', 'K', 'O', 0, 0, 0, 1, 0, 0, 0, 2, '/', 0})},
        {"a second file missing", Bytes({'V', 'E', 'K', 'O', 0, 0, 0, 2, 0, 0, 0, 2, '/', 'a'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector is refilled before each case so that a refusal can be seen to leave it
        // untouched.
        files = {"kept"};
        EXPECT_FALSE(Receive(c.bytes, files));
        EXPECT_EQ(files, std::vector<std::string>{"kept"});
    }
    // Relative paths are made absolute against the working folder of the start that sends them.
    ASSERT_TRUE(Receive(EncodeInstanceRequest(std::vector<std::string>{"x/../base.vkx"}), files));
    ASSERT_EQ(files.size(), 1u);
    // getcwd with a null buffer allocates one that fits, which is why it is released with free.
    // The expected value also shows that the "x/.." step is dropped.
    char* here = getcwd(nullptr, 0);
    EXPECT_EQ(files[0], std::string(here) + "/base.vkx");
    std::free(here);
}

// Each test gets its own folder from mkdtemp, so no socket path is shared between runs.
class SingleInstanceSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/vek-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/vek.socket";
    }
    void TearDown() override
    {
        // The socket file goes first: rmdir removes only an empty folder.
        unlink(path.c_str());
        rmdir(folder.c_str());
    }

    std::string folder;
    std::string path;
};

TEST_F(SingleInstanceSocket, ASecondStartHandsItsFilesToTheRunningOne)
{
    std::vector<std::vector<std::string>> delivered;
    // The callback gathers the file list of each accepted request, in the order they arrive.
    auto listener = InstanceListener::Start(path, [&](std::vector<std::string> files) { delivered.push_back(files); });
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(InstanceListener::Start(path, [](std::vector<std::string>) {}), nullptr)
        << "a live listener keeps its socket";

    EXPECT_TRUE(HandFilesToRunningInstance(path, std::vector<std::string>{"/b/one.vkx"}));
    EXPECT_TRUE(HandFilesToRunningInstance(path, std::vector<std::string>{"/b/two.vkx", "/b/three.vek"}));
    // Delivery happens on the event loop, not inside HandFilesToRunningInstance, so the loop is
    // run until both lists have come.
    ASSERT_TRUE(RunEventLoopUntil([&] { return delivered.size() == 2; }, test::kPatienceMs));
    EXPECT_EQ(delivered[0], std::vector<std::string>{"/b/one.vkx"});
    EXPECT_EQ(delivered[1], (std::vector<std::string>{"/b/two.vkx", "/b/three.vek"}));

    // A damaged request is not answered as taken, and the listener goes on serving.
    {
        SocketHandle socket(ConnectLocalSocket(path.c_str()));
        ASSERT_TRUE(socket.IsValid());
        // The timeout keeps the read below from blocking forever if the listener neither answers
        // nor closes.
        SetSocketReceiveTimeout(socket.Get(), 5000);
        const char junk[] = "GET / HTTP/1.0\r\n\r\n";
        (void)SocketSend(socket.Get(), junk, sizeof junk - 1);
        uint8_t answer = 0;
        // A result of zero or less means no answer byte came back for the junk.
        EXPECT_LE(SocketReceive(socket.Get(), &answer, 1), 0);
    }
    EXPECT_TRUE(HandFilesToRunningInstance(path, std::vector<std::string>{"/b/four.vkx"}));
    ASSERT_TRUE(RunEventLoopUntil([&] { return delivered.size() == 3; }, test::kPatienceMs));

    // Destroying the listener ends the service, so a later start finds no one to hand its files
    // to.
    listener.reset();
    EXPECT_FALSE(HandFilesToRunningInstance(path, std::vector<std::string>{"/b/five.vkx"}))
        << "once the running program ends, a start runs on its own";
}

TEST_F(SingleInstanceSocket, ASocketLeftBehindIsReplaced)
{
    // A program that ended without removing its socket leaves a file nobody listens at.
    int32_t stale = OpenLocalListenSocket(path.c_str());
    ASSERT_GE(stale, 0);
    CloseSocket(stale);
    ASSERT_EQ(access(path.c_str(), F_OK), 0);
    // A file with nobody listening counts as no running program.
    EXPECT_FALSE(HandFilesToRunningInstance(path, std::vector<std::string>{"/b/one.vkx"}));

    int delivered = 0;
    // Start must replace the leftover file rather than refuse it as taken.
    auto listener = InstanceListener::Start(path, [&](std::vector<std::string>) { ++delivered; });
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(HandFilesToRunningInstance(path, std::vector<std::string>{"/b/one.vkx"}));
    EXPECT_TRUE(RunEventLoopUntil([&] { return delivered == 1; }, test::kPatienceMs));
}

TEST_F(SingleInstanceSocket, ARuntimeFolderDeeperThanASocketAddressServesToo)
{
    // A socket address holds 107 bytes of path; a runtime folder may lie deeper than that.
    const std::string deep = folder + "/" + std::string(120, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    const std::string deepPath = deep + "/vek.socket";
    int delivered = 0;
    {
        auto listener = InstanceListener::Start(deepPath, [&](std::vector<std::string>) { ++delivered; });
        ASSERT_NE(listener, nullptr);
        struct stat status {};
        ASSERT_EQ(stat(deepPath.c_str(), &status), 0) << "the socket lies in the deep folder itself";
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        // Only the owner may read or write the socket.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(InstanceListener::Start(deepPath, [](std::vector<std::string>) {}), nullptr);
        EXPECT_TRUE(HandFilesToRunningInstance(deepPath, std::vector<std::string>{"/b/one.vkx"}));
        EXPECT_TRUE(RunEventLoopUntil([&] { return delivered == 1; }, test::kPatienceMs));
    }
    EXPECT_FALSE(HandFilesToRunningInstance(deepPath, std::vector<std::string>{"/b/two.vkx"}));
    // The folder can be removed only if it is empty. This proves the socket file went away when
    // the listener was destroyed at the closing brace above.
    EXPECT_EQ(rmdir(deep.c_str()), 0) << "the listener took its socket with it";
}

TEST(SingleInstance, TheSocketIsPerUserAndDisplay)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("DISPLAY");
    // A later setenv may invalidate getenv's pointers, so the values are copied here. The pointers
    // are used afterwards only to tell whether each variable was set.
    const std::string savedRuntime = runtime ? runtime : "";
    const std::string savedDisplay = display ? display : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    setenv("DISPLAY", ":12.0", 1);
    // In ":12.0" the colon is dropped and the dot becomes a dash, giving "12-0".
    EXPECT_EQ(InstanceSocketPath(), "/run/user/1000/vek-12-0.socket");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceSocketPath(), "") << "no runtime folder: no single instance";
    // XDG_RUNTIME_DIR was already unset at this point, so it only needs restoring if it was set
    // before.
    if (runtime)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace
}  // namespace vek
