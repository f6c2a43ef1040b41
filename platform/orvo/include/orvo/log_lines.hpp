// The kind and text of a log's entries, appended to regions that never move. A load writes the
// same few lines for every node it visits, so a line equal to one written lately is not stored
// again: the entry points at the one already kept, which nothing ever changes.
//
//   orvo::LogLines lines;
//   const orvo::LogLine *a = lines.add(ZR_LOG_INFO, "   Xform");
//   const orvo::LogLine *b = lines.add(ZR_LOG_INFO, "   Xform");   // a == b, no more bytes
//   a->text();   // "   Xform", valid as long as the lines are
#pragma once

#include <orvo/log_regions.hpp>

#include <orvo_abi/result.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvo {

// Its text's bytes follow it.
struct LogLine {
    std::uint32_t size;
    ZrResult kind;   // 1 information, 2 warning, a failure code: error

    std::string_view text() const { return {reinterpret_cast<const char *>(this + 1), size}; }
};

class LogLines {
public:
    // The text must be shorter than 4 GiB.
    [[gnu::always_inline]] const LogLine *add(ZrResult kind, std::string_view text)
    {
        const std::size_t slot = slotOf(kind, text);
        const LogLine *seen = recent_[slot];
        if (seen && seen->kind == kind && seen->size == text.size() &&
            sameBytes(reinterpret_cast<const char *>(seen + 1), text.data(), text.size()))
            return seen;
        const LogLine *line = store(kind, text);
        recent_[slot] = line;
        return line;
    }

private:
    static constexpr unsigned kRecentBits = 10;

    static std::uint64_t word(const char *at)
    {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    }
    // From the kind, the size and the first 16 bytes: that tells a load's repeated lines apart
    // ("Rpiv:" from "Rpre:") at a small share of a whole hash's cost, and a wrong guess is only
    // a line stored again.
    static std::size_t slotOf(ZrResult kind, std::string_view text)
    {
        const char *p = text.data();
        const std::size_t n = text.size();
        std::uint64_t w0 = 0, w1 = 0;
        if (n >= 16) {
            w0 = word(p);
            w1 = word(p + 8);
        } else if (n >= 8) {
            w0 = word(p);
            w1 = word(p + n - 8);
        } else if (n > 0) {
            std::memcpy(&w0, p, n);
        }
        constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15u;
        const std::uint64_t h = ((w0 * kMix + w1) * kMix + (std::uint64_t{n} << 32 | static_cast<std::uint32_t>(kind))) * kMix;
        return static_cast<std::size_t>(h >> (64 - kRecentBits));
    }
    // Word by word: the texts are short, so this beats a call.
    static bool sameBytes(const char *a, const char *b, std::size_t n)
    {
        if (n < 8) {
            for (std::size_t i = 0; i < n; ++i)
                if (a[i] != b[i])
                    return false;
            return true;
        }
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (word(a + i) != word(b + i))
                return false;
        return word(a + n - 8) == word(b + n - 8);
    }
    const LogLine *store(ZrResult kind, std::string_view text);

    LogRegions regions_;
    std::array<const LogLine *, std::size_t{1} << kRecentBits> recent_{};
};

} // namespace orvo
