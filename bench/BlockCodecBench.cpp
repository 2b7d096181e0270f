// Benchmarks of the pieces a block container's blocks go through when read: the keystream XORed
// over a payload, the payload's checksum, the measure of its expansion and the expansion itself.
#include "files/format/BlockContainer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/streams/BlockCompressor.h"
#include "foundation/streams/ByteScrambler.h"

namespace {

// Card lines as a base file holds them, cut into blocks of kMaxBlockText bytes and compressed.
struct Blocks {
    // Each payload is one compressed block, kept in the order the text was cut.
    std::vector<std::vector<uint8_t>> payloads;
    // The uncompressed bytes behind all payloads; the measuring and expanding benchmarks check
    // their totals against it.
    int64_t textBytes = 0;
};

const Blocks& CompressedBlocks()
{
    // Built once, on the first call, and shared by every benchmark in this file.
    static const Blocks blocks = [] {
        // A fixed seed gives the same text, and so the same payloads, in every run.
        std::mt19937 generator(4711);
        std::string text;
        int32_t voucher = 540000;
        // Generation stops after the first card that takes the text past 8,000,000 bytes, so the
        // text slightly overshoots that size.
        while (text.size() < 8u * 1000 * 1000) {
            text += "C230712-1639\t" + std::to_string(voucher) + ": Verifikat " + std::to_string(voucher) + "\rGG\r";
            ++voucher;
            // generator() % 4 gives 0 to 3, so each card has two to five lines.
            int32_t lines = 2 + int32_t(generator() % 4);
            for (int32_t i = 0; i < lines; ++i) {
                // Ranges from -5,000,000 to 4,999,999; for example -123456 is written as
                // "L-1234.56", since division truncates toward zero and the remainder's sign is
                // dropped by abs.
                int32_t cents = int32_t(generator() % 10000000) - 5000000;
                text += "L" + std::to_string(cents / 100) + "." + std::to_string(std::abs(cents % 100)) + "\t\t" +
                        "KIT"[generator() % 3] + std::to_string(1000 + generator() % 9000) + "\tCC" +
                        std::to_string(generator() % 50) + "\tP" + std::to_string(generator() % 200) + "\tA\r";
            }
        }
        Blocks made;
        // Only whole blocks are taken and the shorter tail is dropped, so every payload expands to
        // exactly kMaxBlockText bytes.
        for (size_t at = 0; at + vek::kMaxBlockText <= text.size(); at += vek::kMaxBlockText) {
            std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(text.data()) + at, vek::kMaxBlockText);
            // Sized to the compressor's worst-case bound first, then shrunk to the length
            // CompressBlock returns.
            std::vector<uint8_t> payload(size_t(vek::CompressBlockBound(vek::kMaxBlockText)));
            payload.resize(size_t(vek::CompressBlock(payload, block)));
            made.payloads.push_back(std::move(payload));
            made.textBytes += vek::kMaxBlockText;
        }
        return made;
    }();
    return blocks;
}

// The compressed byte count, used as the throughput for the XOR and checksum runs, which work on
// payloads.
int64_t PayloadBytes(const Blocks& blocks)
{
    int64_t n = 0;
    for (const std::vector<uint8_t>& payload : blocks.payloads)
        n += int64_t(payload.size());
    return n;
}

void BM_XorStream(benchmark::State& state)
{
    const Blocks& blocks = CompressedBlocks();
    // Refilled from each block in turn, so the XOR always runs on unscrambled bytes and the stored
    // payloads stay unchanged.
    std::vector<uint8_t> payload = blocks.payloads[0];
    vek::ByteScrambler stream;
    // The stream is set up once, before the timed loop.
    stream.MixWord(12345);
    stream.FillPool();
    for (auto _ : state) {
        for (const std::vector<uint8_t>& block : blocks.payloads) {
            payload.assign(block.begin(), block.end());
            stream.XorStream(payload);
        }
        benchmark::DoNotOptimize(payload.data());
    }
    state.SetBytesProcessed(state.iterations() * PayloadBytes(blocks));
}
BENCHMARK(BM_XorStream)->Unit(benchmark::kMillisecond);

void BM_BlockChecksum(benchmark::State& state)
{
    const Blocks& blocks = CompressedBlocks();
    for (auto _ : state) {
        // Summing over all blocks gives DoNotOptimize one value that depends on every checksum.
        uint32_t sum = 0;
        for (const std::vector<uint8_t>& block : blocks.payloads)
            sum += vek::BlockChecksum(block);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * PayloadBytes(blocks));
}
BENCHMARK(BM_BlockChecksum)->Unit(benchmark::kMillisecond);

void BM_MeasureExpansion(benchmark::State& state)
{
    const Blocks& blocks = CompressedBlocks();
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::vector<uint8_t>& block : blocks.payloads) {
            // Starts at -1 again for each block.
            int32_t nul = -1;
            total += vek::MeasureExpansion(size_t(vek::kMaxBlockText), block, vek::ExpandFormat::T, nul).length;
        }
        // The total matches only if every block measures kMaxBlockText bytes.
        if (total != blocks.textBytes)
            state.SkipWithError("measured wrong");
    }
    // Unlike the XOR and checksum runs, throughput here counts the expanded bytes.
    state.SetBytesProcessed(state.iterations() * blocks.textBytes);
}
BENCHMARK(BM_MeasureExpansion)->Unit(benchmark::kMillisecond);

void BM_ExpandBlock(benchmark::State& state)
{
    const Blocks& blocks = CompressedBlocks();
    // One buffer serves every block, since each expands to kMaxBlockText bytes.
    std::vector<uint8_t> text(size_t(vek::kMaxBlockText));
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::vector<uint8_t>& block : blocks.payloads)
            total += vek::ExpandBlock(text, block).length;
        if (total != blocks.textBytes)
            state.SkipWithError("expanded wrong");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * blocks.textBytes);
}
BENCHMARK(BM_ExpandBlock)->Unit(benchmark::kMillisecond);

}  // namespace
