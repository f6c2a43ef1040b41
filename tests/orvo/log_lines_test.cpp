#include <orvo/log_lines.hpp>
#include <orvo/log_regions.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using orvo::LogLine;
using orvo::LogLines;

// A line equal to a recent one shares it; one differing in kind, length or any byte does not,
// and every line reads back as written however many others came between.
TEST(LogLines, EqualLinesShareOneCopyAndEveryLineReadsBackAsWritten)
{
    LogLines lines;
    std::string buffer = "   Xform";   // a caller reuses its buffer for the next line
    const LogLine *first = lines.add(ZR_LOG_INFO, buffer);
    EXPECT_EQ(lines.add(ZR_LOG_INFO, "   Xform"), first);
    const LogLine *warning = lines.add(ZR_LOG_WARNING, "   Xform");
    EXPECT_NE(warning, first);
    EXPECT_EQ(warning->kind, ZR_LOG_WARNING);
    EXPECT_EQ(lines.add(ZR_E_FAILED, "   Xform")->kind, ZR_E_FAILED);
    buffer = "   XforM";
    const LogLine *changed = lines.add(ZR_LOG_INFO, buffer);
    EXPECT_NE(changed, first);
    EXPECT_EQ(first->text(), "   Xform");
    EXPECT_EQ(changed->text(), "   XforM");
    EXPECT_EQ(lines.add(ZR_LOG_INFO, "   Xfor")->text(), "   Xfor");
    EXPECT_EQ(lines.add(ZR_LOG_INFO, "")->text(), "");
    EXPECT_EQ(lines.add(ZR_LOG_INFO, "")->kind, ZR_LOG_INFO);

    // Every length around the heads' alignment, texts longer than a block, and far more lines
    // than the recent ones remembered, each written twice.
    struct Written {
        const LogLine *line;
        ZrResult kind;
        std::string text;
    };
    std::vector<Written> written;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5000; ++i) {
            const ZrResult kind = i % 7 == 0 ? ZR_LOG_WARNING : ZR_LOG_INFO;
            std::string text = i % 1000 == 999 ? std::string(70 * 1024 + i, 'y')
                                               : std::string(static_cast<std::size_t>(i % 37), 'a') + std::to_string(i);
            written.push_back({lines.add(kind, text), kind, std::move(text)});
        }
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].line->kind, written[i].kind);
        EXPECT_EQ(written[i].line->text(), written[i].text);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(written[i].line) % alignof(LogLine), 0u);
    }
    EXPECT_EQ(first->text(), "   Xform");
}

// Blocks of every size, larger than a region too, stay apart and aligned, and keep what was
// written into them while regions open after them.
TEST(LogRegions, BlocksStayApartAlignedAndKeepTheirBytes)
{
    orvo::LogRegions regions;
    const std::size_t sizes[] = {1, 16, 100, 64 * 1024, 3 << 20, 5 << 20, 17, 1 << 20, 98304, 250 * 1024, 7};
    std::vector<std::pair<std::byte *, std::size_t>> blocks;
    for (int round = 0; round < 4; ++round)
        for (const std::size_t size : sizes) {
            std::byte *block = regions.take(size);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
            std::memset(block, static_cast<int>(blocks.size() % 251), size);
            blocks.emplace_back(block, size);
        }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const auto [block, size] = blocks[i];
        const auto expected = static_cast<std::byte>(i % 251);
        EXPECT_EQ(block[0], expected);
        EXPECT_EQ(block[size / 2], expected);
        EXPECT_EQ(block[size - 1], expected);
    }
}

} // namespace
