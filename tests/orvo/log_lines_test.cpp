#include <orvo/log_lines.hpp>

#include <gtest/gtest.h>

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

} // namespace
