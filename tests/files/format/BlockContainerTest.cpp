// The block container: bases save as containers and read back to the same text, passwords key them,
// and damaged containers are refused with a numbered message, leaving the open bases as they were.
// The tests compare decoded text; only the damage cases look at bytes, to damage them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/format/BaseFileType.h"
#include "files/basefiles/BaseFiles.h"
#include "files/basefiles/BaseFileSettings.h"
#include "files/format/BlockContainer.h"
#include "files/sections/BaseSectionReader.h"
#include "files/setups/SaveSettings.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Service.h"
#include "foundation/streams/BlockCompressor.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/streams/MemoryByteFile.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/dimensions/Dimension.h"
#include "model/base/ModelServices.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr int32_t kHeader = 40;

// Opens the file and expects it refused: no base, the bases open as before, and one message, of
// `code` (its text into `text` when asked for).
void ExpectOpenRefused(const std::string& path, const char* password, int32_t code, std::string* text = nullptr)
{
    std::vector<Base*> before = test::OpenBases();
    test::MessageLog messages;
    EXPECT_EQ(OpenBaseFile(FilePath(path), password, 0), nullptr);
    EXPECT_EQ(test::OpenBases(), before);
    ASSERT_EQ(messages.codes.size(), 1u);
    EXPECT_EQ(messages.codes[0], code);
    if (text != nullptr)
        *text = messages.texts[0];
}

// A base's sections, long enough for several blocks.
std::string BaseSections(int32_t cards, size_t padding = 0)
{
    std::string text = "##Dimension\t2\rA\tAlpha" + std::string(padding, 'a') + "\rB\tBeta\r\r##Cards\r";
    const int32_t digits = int32_t(std::to_string(std::max(cards, 100)).size());  // the base's width
    for (int32_t i = 1; i <= cards; ++i) {
        const std::string number = std::to_string(i);
        text += "C240101-" + std::string(size_t(digits) - number.size(), '0') + number + "\tCard number " + number +
                "\rG\rL" + number + ".25\tline\tA\r\r";
    }
    return text + "##End\r";
}

// Writes the text as a container through the writer, as a save does.
void WriteContainer(const std::string& path, const std::string& text, bool compress, std::string_view password = {})
{
    BlockContainerWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 'N', compress, password, 0));
    writer.PutTextBytes(text.data(), int32_t(text.size()));
    ASSERT_TRUE(writer.Close());
}

// Every line of a container after its check line.
std::vector<std::string> ReadContainerLines(const std::string& path, std::string_view password, int32_t& error)
{
    BlockContainerReader reader;
    std::vector<std::string> lines;
    if (reader.Open(path.c_str(), password)) {
        while (reader.ReadLine())
            lines.emplace_back(reader.LineStart(), size_t(reader.LineLength()));
    }
    error = reader.Error();
    ClearError();
    return lines;
}

// The plain text of a container written from `text`: its random line (only its length is known:
// the check line starts after it), the check line and the text. Blocks after the first are wholly
// known from it.
std::string PlainOf(const std::string& path, const std::string& text)
{
    BlockContainerReader reader;
    EXPECT_TRUE(reader.Open(path.c_str(), {}));
    int64_t randomLength = reader.LinePosition() - 1;
    EXPECT_GE(randomLength, 24);
    EXPECT_LE(randomLength, 55);
    return std::string(size_t(randomLength), 'x') + "\rvekmagic\r" + text;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\r', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The blocks of a container, for damaging one: offset and payload length of each.
struct BlockSpan {
    size_t offset;
    size_t length;
};

std::vector<BlockSpan> Blocks(const std::string& bytes)
{
    std::vector<BlockSpan> blocks;
    size_t at = kHeader;
    while (at + 8 <= bytes.size()) {
        size_t length = size_t(uint8_t(bytes[at + 4])) << 8 | uint8_t(bytes[at + 5]);
        blocks.push_back({at, length});
        at += 8 + length;
    }
    return blocks;
}

// Replaces block i of a stored container by a block of the method and payload given. The keystream
// of the block is recovered from its known plain text: the random line (read back), the check line
// and the text, cut into blocks of kMaxBlockText bytes.
std::string ForgeBlock(const std::string& bytes, const std::string& plainText, size_t i, char method,
                       const std::string& payload, char oldMethod = '-')
{
    std::vector<BlockSpan> blocks = Blocks(bytes);
    std::string forged = bytes;
    const BlockSpan& block = blocks[i];
    std::string plain = plainText.substr(i * kMaxBlockText, block.length);
    if (oldMethod == 'b') {
        // The payload of a compressed block is the compression of its text (the compression is the
        // same every time).
        std::string text = plainText.substr(i * kMaxBlockText, kMaxBlockText);
        plain.assign(size_t(CompressBlockBound(int64_t(text.size()))), '\0');
        plain.resize(size_t(CompressBlock({reinterpret_cast<uint8_t*>(plain.data()), plain.size()},
                                          {reinterpret_cast<const uint8_t*>(text.data()), text.size()})));
    }
    EXPECT_EQ(payload.size(), plain.size());
    const char marker[4] = {'#', '#', '#', oldMethod};
    forged[block.offset + 3] = char(bytes[block.offset + 3] ^ marker[3] ^ method);
    uint16_t checksum = BlockChecksum({reinterpret_cast<const uint8_t*>(payload.data()), payload.size()});
    forged[block.offset + 6] = char(checksum >> 8);
    forged[block.offset + 7] = char(checksum & 0xFF);
    for (size_t k = 0; k < payload.size(); ++k)
        forged[block.offset + 8 + k] = char(bytes[block.offset + 8 + k] ^ plain[k] ^ payload[k]);
    return forged;
}

class BlockContainerTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
        SetWorkerThreadCount(0);
        SetContainerWalkAsideBytes(0);
    }

    ScratchFolder folder;
};

TEST_F(BlockContainerTest, ChecksumRotatesRightAndAddsEachByte)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(BlockChecksum(abc), 0x404A);
    EXPECT_EQ(BlockChecksum({}), 0);
    // The rule byte by byte, against the sum taken 16 bytes at a time, over every tail length and
    // at every alignment.
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(12040);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    for (size_t length : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(33), size_t(255), size_t(12000)}) {
        for (size_t start = 0; start < 40; start += 13) {
            std::span<const uint8_t> span(bytes.data() + start, length);
            uint32_t c = 0;
            for (uint8_t b : span)
                c = (((c >> 1) | ((c & 1) << 15)) ^ b) & 0xFFFF;
            EXPECT_EQ(BlockChecksum(span), c) << length << " bytes from " << start;
        }
    }
}

// Text of every size reads back line for line, stored or compressed, with or without a password;
// a line longer than the text buffer comes whole.
TEST_F(BlockContainerTest, TextReadsBackLineForLine)
{
    std::string longLine(70000, 'q');
    struct Case {
        const char* name;
        std::string text;
        bool compress;
        std::string_view password;
    };
    const Case cases[] = {
        {"empty", "", true, {}},
        {"one line", "##End\r", false, {}},
        {"many blocks, compressed", BaseSections(900), true, {}},
        {"many blocks, stored", BaseSections(900), false, {}},
        {"with password", BaseSections(300), true, "Sesam"},
        {"a line beyond the buffer", "a\r" + longLine + "\rz\r", true, {}},
        {"exactly one block", std::string(kMaxBlockText - 1, 'k') + "\r", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.Path("text.vek");
        WriteContainer(path, c.text, c.compress, c.password);
        int32_t error = -1;
        std::vector<std::string> lines = ReadContainerLines(path, c.password, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(lines, SplitLines(c.text));
    }
    // The password is part of the keystream: none or another one fails at the first block.
    WriteContainer(folder.Path("locked.vek"), BaseSections(3), true, "Sesam");
    int32_t error = 0;
    EXPECT_TRUE(ReadContainerLines(folder.Path("locked.vek"), "sesam", error).size() > 3);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(ReadContainerLines(folder.Path("locked.vek"), "Sesame", error).empty());
    EXPECT_EQ(error, message::kWrongPassword);
}

// The fixture bases saved as containers and back as text give the fixtures byte for byte (their
// setup sections in the form the setup writers write now), for each variant and with and without
// compression.
TEST_F(BlockContainerTest, FixturesSaveAsContainersAndBackByteForByte)
{
    test::MessageLog messages;
    for (const char* name : {"every-section.vkx", "named-objects.vkx", "kept-sections.vkx"}) {
        for (int32_t format : {kSaveFormatContainerN, kSaveFormatContainerB, kSaveFormatContainerU}) {
            for (bool compress : {true, false}) {
                SCOPED_TRACE(std::string(name) + " format " + std::to_string(format) + (compress ? " compressed" : ""));
                std::string original = ScratchFolder::ReadFileBytes(test::FixturePath(name));
                std::unique_ptr<Base> base(OpenBaseFile(FilePath(test::FixturePath(name)), nullptr, 0));
                ASSERT_NE(base, nullptr);
                std::unique_ptr<SaveSettings> settings = MakeSaveSettingsFromBase(*base);
                settings->SetFormat(format);
                settings->SetCompress(compress);
                std::string container = folder.Path("copy.vek");
                ASSERT_TRUE(SaveBaseToPath(*base, FilePath(container), settings.get()));
                base.reset();
                std::string bytes = folder.Read("copy.vek");
                EXPECT_EQ(bytes.substr(0, 5), "\x05\x13Uxe");
                EXPECT_EQ(bytes.find("##Dimension"), std::string::npos);  // nothing legible

                BaseFileState state;
                DetectBaseFileType(state, FilePath(container));
                EXPECT_EQ(state.kind, format);
                EXPECT_EQ(state.compressed, compress ? 1 : 0);
                // named-objects.vkx has a password, which now keys the container.
                std::unique_ptr<Base> reopened(OpenBaseFile(FilePath(container), "Open sesame", 0));
                ASSERT_NE(reopened, nullptr) << (messages.texts.empty() ? "" : messages.texts.back());
                ASSERT_TRUE(SaveBaseToPath(*reopened, FilePath(folder.Path("back.vkx")), nullptr));
                // The setup sections come back with the defaults their writers state.
                const std::string back = folder.Read("back.vkx");
                std::vector<std::string> lost;
                EXPECT_EQ(back, test::WithSetupSectionsAsSaved(original, back, lost));
                EXPECT_TRUE(lost.empty()) << lost.front();
            }
        }
    }
    EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();
}

// A base with a password opens with it (in any case), and is refused without it or with another.
TEST_F(BlockContainerTest, PasswordBaseOpensOnlyWithItsPassword)
{
    std::string path = folder.Path("locked.vek");
    {
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(test::FixturePath("every-section.vkx")), nullptr, 0));
        ASSERT_NE(base, nullptr);
        ASSERT_TRUE(base->Protection().SetPassword("Sesam"));
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(path), nullptr));
    }
    BaseFileState state;
    DetectBaseFileType(state, FilePath(path));
    EXPECT_EQ(state.passwordNeeded, 1);

    std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), "sESAM", 0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Protection().PasswordHash(), BaseProtection::PasswordHashOf("Sesam"));
    opened.reset();

    struct Case {
        const char* name;
        const char* password;
        int32_t message;
    };
    const Case refusals[] = {
        {"no password, nobody to ask", nullptr, message::kPasswordNotGiven},
        {"another password", "Sesame", message::kWrongPassword},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        ExpectOpenRefused(path, c.password, c.message);
        EXPECT_FALSE(IsErrorPending());
    }
}

// The password question of the model's services: its answer opens the base; a wrong one does not.
class TypedPassword : public HeadlessModelServices {
public:
    int32_t AskPassword(Base*, String& out, int32_t) override
    {
        ++questions;
        out.AssignCStr(typed.c_str());
        return 1;
    }
    std::string typed;
    int32_t questions = 0;

private:
    ScopedService<ModelServices> registered{this};
};

TEST_F(BlockContainerTest, PasswordIsAskedWhenNoneIsGiven)
{
    std::string path = folder.Path("asked.vek");
    {
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(test::FixturePath("named-objects.vkx")), nullptr, 0));
        ASSERT_NE(base, nullptr);
        ASSERT_TRUE(base->Protection().SetPassword("Öppna"));
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(path), nullptr));
    }
    TypedPassword asker;
    test::MessageLog messages;
    asker.typed = "öppna";
    std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), nullptr, 0));
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(asker.questions, 1);
    opened.reset();
    asker.typed = "stäng";
    EXPECT_EQ(OpenBaseFile(FilePath(path), nullptr, 0), nullptr);
    EXPECT_EQ(messages.codes, std::vector<int32_t>{message::kWrongPassword});
}

// Damaged containers: a numbered message naming the file, no base left open, an import into an open
// base taken back whole. Damage in the first block stops the open at once (3811, 3814); damage
// further on asks whether to keep what was read (3812), and the preset answer keeps nothing.
TEST_F(BlockContainerTest, DamagedContainersAreRefusedAndLeaveNothing)
{
    std::string knownText = BaseSections(900);
    std::string stored = folder.Path("stored.vek");
    WriteContainer(stored, knownText, false);
    std::string storedBytes = folder.Read("stored.vek");
    std::string compressedPath = folder.Path("compressed.vek");
    WriteContainer(compressedPath, knownText, true);
    std::string compressedBytes = folder.Read("compressed.vek");
    std::string lockedPath = folder.Path("locked.vek");
    WriteContainer(lockedPath, "##Protection\tSesam\r" + knownText, true, "Sesam");
    std::string lockedBytes = folder.Read("locked.vek");

    std::string plain = PlainOf(stored, knownText);
    std::vector<BlockSpan> blocks = Blocks(storedBytes);
    std::vector<BlockSpan> packed = Blocks(compressedBytes);
    ASSERT_GE(blocks.size(), 4u);
    ASSERT_GE(packed.size(), 3u);

    auto flip = [](std::string bytes, size_t at) {
        bytes[at] = char(bytes[at] ^ 0x20);
        return bytes;
    };
    auto setLength = [](std::string bytes, const BlockSpan& block, size_t length) {
        bytes[block.offset + 4] = char(length >> 8);
        bytes[block.offset + 5] = char(length & 0xFF);
        return bytes;
    };
    // A format T stream that expands to far more than a block's text: ten literals, then copies of
    // ten bytes from ten back.
    std::string bomb = "0123456789";
    while (bomb.size() + 2 <= blocks[1].length)
        bomb += std::string("\xF8\x00", 2);
    bomb.resize(blocks[1].length, 'x');

    struct Case {
        const char* name;
        std::string bytes;
        int32_t message;
        const char* password = nullptr;
    };
    const BlockSpan& last = blocks.back();
    const Case cases[] = {
        {"flipped byte in the key field", flip(storedBytes, 21), message::kDamagedBase},
        {"flipped byte in the first block's marker", flip(storedBytes, blocks[0].offset + 1), message::kDamagedBase},
        {"flipped byte in the first stored block", flip(storedBytes, blocks[0].offset + 300), message::kDamagedBase},
        {"flipped byte in the first compressed block", flip(compressedBytes, packed[0].offset + 100), message::kDamagedBase},
        {"flipped byte in a later stored block", flip(storedBytes, blocks[2].offset + 50), message::kDamagedBlockKeep},
        {"flipped byte in a later compressed block", flip(compressedBytes, packed[1].offset + 9), message::kDamagedBlockKeep},
        // Regression: a block of an unknown method was passed over, and its text silently lost.
        {"flipped method of a later block", flip(storedBytes, blocks[2].offset + 3), message::kDamagedBlockKeep},
        {"wrong checksum", flip(storedBytes, blocks[1].offset + 7), message::kDamagedBlockKeep},
        {"truncated in the header", storedBytes.substr(0, 30), message::kDamagedBase},
        {"truncated in a block header", storedBytes.substr(0, blocks[2].offset + 5), message::kDamagedBlockKeep},
        {"truncated in a block", storedBytes.substr(0, blocks[2].offset + 500), message::kDamagedBlockKeep},
        {"block length beyond the file", setLength(storedBytes, last, last.length + 100), message::kDamagedBlockKeep},
        {"block length 14000", setLength(storedBytes, blocks[1], 14000), message::kDamagedBlockKeep},
        {"compressed block expanding beyond a block", ForgeBlock(storedBytes, plain, 1, 'b', bomb),
         message::kDamagedBlockKeep},
        {"wrong password", lockedBytes, message::kWrongPassword, "Sesame"},
    };
    // Also with the blocks followed on a thread of their own while the text is read.
    for (const int64_t walkAside : {int64_t(0), int64_t(1)}) {
        SCOPED_TRACE(testing::Message() << "walked aside from " << walkAside << " bytes");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SetContainerWalkAsideBytes(walkAside);
            std::string path = folder.Write("damaged.vek", c.bytes);
            std::string told;
            ExpectOpenRefused(path, c.password, c.message, &told);
            if (c.message != message::kWrongPassword) {
                EXPECT_NE(told.find("damaged.vek"), std::string::npos) << told;
            }
            ClearError();
            Base bystander(FilePath(folder.Path("open.vkx")), 0);
            bystander.AddComponent(1, "KEEP", "Kept", nullptr);
            {
                test::MessageLog messages;
                EXPECT_FALSE(ImportBaseFile(bystander, FilePath(path), c.password, 0));
            }
            ClearError();
            EXPECT_EQ(bystander.CardCount(), 0);
            EXPECT_EQ(bystander.GetDimension(1).FindByCode("A"), nullptr);
            EXPECT_NE(bystander.GetDimension(1).FindByCode("KEEP"), nullptr);
            SetContainerWalkAsideBytes(0);
        }
    }
    // The same file undamaged opens.
    std::unique_ptr<Base> good(OpenBaseFile(FilePath(stored), nullptr, 0));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->CardCount(), 900);
}

// Random digits compress little, so a container of them outgrows a small disk within a few batches.
std::string DigitLines(int32_t bytes)
{
    std::string text;
    uint32_t seed = 7;
    for (int32_t i = 0; i < bytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += i % 61 == 60 ? '\r' : char('0' + (seed >> 16) % 10);
    }
    return text;
}

// A save that fails midway (the disk is full after a few blocks) leaves the old file as it was: also
// when the disk fills while a batch is being compressed ahead on other threads.
TEST_F(BlockContainerTest, SaveFailingMidwayLeavesTheOldFile)
{
    ScopedService<ByteFileMaker> memory(MakeMemoryByteFile);
    struct Case {
        const char* name;
        std::string text;
        bool compress;
        int32_t threads;
        int64_t capacity;
    };
    const std::string digits = DigitLines(4 * 64 * kMaxBlockText);
    const Case cases[] = {
        {"stored, within the first batch", BaseSections(900), false, 0, 30000},
        {"compressed ahead, the first batch", digits, true, 4, 20000},
        {"compressed ahead, the second batch", digits, true, 4, 900000},
        {"compressed ahead, a later batch", digits, true, 4, 1500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWorkerThreadCount(c.threads);
        MemoryFiles().Put("/old.vek", "the old container");
        MemoryFiles().SetCapacity(c.capacity);
        {
            BlockContainerWriter writer;
            ASSERT_TRUE(writer.Open("/old.vek", 'N', c.compress, {}, 0));
            writer.PutTextBytes(c.text.data(), int32_t(c.text.size()));
            EXPECT_FALSE(writer.Close());
        }
        MemoryFiles().SetCapacity(-1);
        EXPECT_EQ(GetPendingError().message.code, message::kWriteFailed);
        ClearError();
        EXPECT_EQ(MemoryFiles().Get("/old.vek"), std::optional<std::string>("the old container"));
        MemoryFiles().Remove("/old.vek");
    }
}

// Text of several batches of blocks: with more than one thread each batch is compressed while the
// next is filled, and the blocks still go out in order, on any thread count and however the text comes.
TEST_F(BlockContainerTest, BatchesCompressedAheadReadBackOnAnyThreadCount)
{
    const std::string text = BaseSections(60000);
    ASSERT_GT(text.size(), size_t(3 * 64 * kMaxBlockText));
    for (int32_t threads : {1, 2, 8}) {
        for (std::string_view password : {std::string_view(), std::string_view("Sesam")}) {
            SCOPED_TRACE(std::to_string(threads) + " threads" + (password.empty() ? "" : ", password"));
            SetWorkerThreadCount(threads);
            std::string path = folder.Path("batches.vek");
            {
                BlockContainerWriter writer;
                ASSERT_TRUE(writer.Open(path.c_str(), 'N', true, password, 0));
                // In pieces of odd sizes, as rows come from a save.
                for (size_t at = 0; at < text.size(); at += 9973)
                    writer.PutTextBytes(text.data() + at, int32_t(std::min<size_t>(9973, text.size() - at)));
                ASSERT_TRUE(writer.Close());
            }
            int32_t error = -1;
            EXPECT_EQ(ReadContainerLines(path, password, error), SplitLines(text));
            EXPECT_EQ(error, 0);
        }
    }
}

// Other threads read a container's text at any position, side by side, as its bytes: what each read
// gives is the text there, whether a block was expanded for it, copied from the blocks kept for the
// reads at its ends, or expanded into a slot another read is filling; and the working buffers, let go
// once a read reached the end with none going on, are made again for the reads after it.
TEST_F(BlockContainerTest, TextReadsAtAnyPositionFromAnyThread)
{
    const std::string knownText = BaseSections(3000);
    const std::string path = folder.Path("read.vek");
    WriteContainer(path, knownText, true);
    const std::string plain = PlainOf(path, knownText);
    SetWorkerThreadCount(4);
    {
        BlockContainerReader reader;
        ASSERT_TRUE(reader.Open(path.c_str(), {}));
        const int64_t randomLength = reader.LinePosition() - 1;
        ASSERT_EQ(reader.SourceSize(), int64_t(plain.size()));
        std::string whole(plain.size() + 100, '\0');
        ASSERT_EQ(reader.ReadSourceAt(0, whole.data(), int64_t(whole.size())), int64_t(plain.size()));
        whole.resize(plain.size());
        ASSERT_TRUE(whole.compare(size_t(randomLength), std::string::npos, plain, size_t(randomLength)) == 0);
        std::atomic<int32_t> wrong{0};
        std::vector<std::thread> threads;
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            threads.emplace_back([&, seed] {
                std::mt19937 random(seed);
                std::string got;
                for (int32_t read = 0; read < 400; ++read) {
                    // Mostly reads a little over a block long, some to the text's end and past it.
                    const int64_t position = int64_t(random() % whole.size());
                    const int64_t n = read % 7 == 0 ? int64_t(whole.size()) : int64_t(random() % (3 * kMaxBlockText)) + 1;
                    got.assign(size_t(n), '\0');
                    const int64_t expected = std::min<int64_t>(n, int64_t(whole.size()) - position);
                    if (reader.ReadSourceAt(position, got.data(), n) != expected ||
                        got.compare(0, size_t(expected), whole, size_t(position), size_t(expected)) != 0)
                        ++wrong;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0);
    }
    SetWorkerThreadCount(0);
}

// Each block of a container is the next kMaxBlockText bytes of the text compressed on their own
// (stored when that gains nothing), in order, whichever thread compressed it and however full the
// blocks in flight were: the length and checksum of every block (written plain) are those the plain
// text's blocks give, on 1, 2 and 8 threads. Two threads leave one helper, so the writing thread
// compresses much of it itself; the text fed in one piece fills every slot at once, and has more
// blocks than the ring of blocks in flight holds (512), so that its slots are taken again.
TEST_F(BlockContainerTest, EveryBlockIsTheNextPieceOfTextCompressedAlone)
{
    struct Case {
        const char* name;
        std::string text;
        size_t piece;  // bytes per PutTextBytes
    };
    const Case cases[] = {
        {"less than one block", BaseSections(20), 9973},
        {"many blocks, in odd pieces", BaseSections(40000) + DigitLines(100 * kMaxBlockText), 9973},
        {"many blocks, at once", DigitLines(420 * kMaxBlockText) + BaseSections(40000), size_t(1) << 30},
    };
    for (const Case& c : cases) {
        for (int32_t threads : {1, 2, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
            SetWorkerThreadCount(threads);
            const std::string path = folder.Path("blocks.vek");
            {
                BlockContainerWriter writer;
                ASSERT_TRUE(writer.Open(path.c_str(), 'N', true, {}, 0));
                for (size_t at = 0; at < c.text.size(); at += c.piece)
                    writer.PutTextBytes(c.text.data() + at, int32_t(std::min(c.piece, c.text.size() - at)));
                ASSERT_TRUE(writer.Close());
            }
            const std::string bytes = folder.Read("blocks.vek");
            const std::string plain = PlainOf(path, c.text);
            const std::vector<BlockSpan> blocks = Blocks(bytes);
            ASSERT_EQ(blocks.size(), (plain.size() + kMaxBlockText - 1) / kMaxBlockText);
            std::vector<uint8_t> room(size_t(CompressBlockBound(kMaxBlockText)));
            // The first block holds the random line, whose bytes are not known.
            for (size_t i = 1; i < blocks.size(); ++i) {
                std::string_view text = std::string_view(plain).substr(i * kMaxBlockText, kMaxBlockText);
                std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(text.data()), text.size());
                int32_t length = CompressBlock(room, payload);
                if (length > 0 && size_t(length) < text.size())
                    payload = std::span<const uint8_t>(room.data(), size_t(length));
                const uint16_t checksum = uint16_t(uint8_t(bytes[blocks[i].offset + 6]) << 8 |
                                                   uint8_t(bytes[blocks[i].offset + 7]));
                ASSERT_EQ(blocks[i].length, payload.size()) << "block " << i;
                ASSERT_EQ(checksum, BlockChecksum(payload)) << "block " << i;
            }
            EXPECT_EQ(blocks.back().offset + 8 + blocks.back().length, bytes.size());
        }
    }
}

// Answering "Continue" to a damaged block keeps what was read before it.
// The last block that checks out ends anywhere in a card: the padding moves that cut through every
// byte of one card. The part of a line before the damage is not a line of the file and is left out.
TEST_F(BlockContainerTest, ContinuingAfterDamageKeepsWhatWasRead)
{
    std::string path = folder.Path("stored.vek");
    for (size_t padding = 0; padding < 48; ++padding) {
        SCOPED_TRACE(padding);
        WriteContainer(path, BaseSections(900, padding), false);
        std::string bytes = folder.Read("stored.vek");
        std::vector<BlockSpan> blocks = Blocks(bytes);
        folder.Write("stored.vek", bytes.substr(0, blocks[3].offset + 20));
        test::AnsweringHandler answers(1, 0);
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        ASSERT_NE(base, nullptr);
        EXPECT_GT(base->CardCount(), 100);
        EXPECT_LT(base->CardCount(), 900);
        EXPECT_EQ(answers.codes, (std::vector<int32_t>{message::kDamagedBlockKeep, message::kBaseFileIncomplete}));
        ClearError();
    }
}

// Every writer cuts a block at every kMaxBlockText bytes of text, and on several threads the reader
// places the blocks' text so before it checks them, and may follow the blocks while the text is
// read. A block that is not so read as on one thread, line by line or in pieces of any size:
// shorter (a compressed block forged into one whose text leaves cards out), with a NUL byte, or
// damaged.
TEST_F(BlockContainerTest, BlocksNotAsPlacedReadAsOnOneThread)
{
    const std::string knownText = BaseSections(2000);
    const std::string path = folder.Path("packed.vek");
    WriteContainer(path, knownText, true);
    const std::string bytes = folder.Read("packed.vek");
    const std::string plain = PlainOf(path, knownText);
    const std::vector<BlockSpan> packed = Blocks(bytes);
    ASSERT_GE(packed.size(), 6u);
    // Block i with whole cards taken out of its text, so that the base stays whole with fewer cards:
    // its payload, of the length the file gives, is the text as literals, enough of them escaped.
    auto shorter = [&](size_t i) {
        const std::string text = plain.substr(i * kMaxBlockText, kMaxBlockText);
        const size_t from = text.find("\rC") + 1;
        size_t to = from;
        while (kMaxBlockText - (to - from) > packed[i].length)
            to = text.find("\rC", to) + 1;
        const std::string kept = text.substr(0, from) + text.substr(to);
        std::string payload;
        const size_t escapes = packed[i].length - kept.size();
        for (size_t k = 0; k < kept.size(); ++k)
            payload += k < escapes ? std::string{'\x18', kept[k]} : std::string{kept[k]};
        return ForgeBlock(bytes, plain, i, 'b', payload, 'b');
    };
    auto withNul = [&](size_t i, size_t at) {
        std::string text = plain.substr(i * kMaxBlockText, packed[i].length);
        text[at] = '\0';
        return ForgeBlock(bytes, plain, i, '-', text, 'b');
    };
    std::string damaged = bytes;
    damaged[packed[4].offset + 20] = char(damaged[packed[4].offset + 20] ^ 0x20);
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;  // kept what was read, for the damaged block
    };
    const Case cases[] = {
        {"as written", bytes, true},
        {"a shorter block first in the cards", shorter(1), true},
        {"a shorter block far into the cards", shorter(4), true},
        {"a NUL byte", withNul(3, 700), false},
        {"a damaged block", damaged, true},
    };
    struct Outcome {
        bool opened = false;
        std::vector<int32_t> codes;
        int64_t cards = 0;
        std::string saved;
        bool operator==(const Outcome&) const = default;
    };
    auto open = [&](const std::string& file, int32_t threads, int64_t pieceBytes, int64_t walkAside = 0) {
        SetWorkerThreadCount(threads);
        SetCardsPieceBytes(pieceBytes);
        SetContainerWalkAsideBytes(walkAside);
        Outcome outcome;
        {
            test::AnsweringHandler answers(1, 0);
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(file), nullptr, 0));
            outcome.codes = answers.codes;
            if (IsErrorPending())
                outcome.codes.push_back(GetPendingError().message.code);
            ClearError();
            if (base != nullptr) {
                outcome.opened = true;
                outcome.cards = base->CardCount();
                EXPECT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
                outcome.saved = folder.Read("saved.vkx");
            }
        }
        SetCardsPieceBytes(0);
        SetContainerWalkAsideBytes(0);
        SetWorkerThreadCount(0);
        ClearError();
        return outcome;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.Write("forged.vek", c.bytes);
        const Outcome one = open(file, 1, 0);
        EXPECT_EQ(one.opened, c.opens);
        EXPECT_EQ(one.cards == 2000, c.bytes == bytes);
        for (int64_t pieceBytes : {int64_t(0), int64_t(1), int64_t(4096)}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << pieceBytes);
            EXPECT_TRUE(open(file, 4, pieceBytes) == one);
            // The blocks followed on a thread of their own while the pieces are read.
            EXPECT_TRUE(open(file, 4, pieceBytes, 1) == one);
        }
    }
}

}  // namespace
}  // namespace vek
