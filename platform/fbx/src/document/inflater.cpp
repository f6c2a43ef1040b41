#include "fbx/document/inflater.hpp"
#include "document/split_inflate.hpp"

#include <isa-l/igzip_lib.h>

#include <new>

namespace fbx::doc {

struct Inflater::State
{
    inflate_state inflate;
};

Inflater::Inflater() = default;
Inflater::~Inflater() = default;

bool Inflater::inflateExact(std::string_view zlib, std::span<std::byte> out)
{
    if (threads_ && threads_->test)
        threads_->test->passed.reset();   // set again only by a stream inflated in parts
    if (threads_ && threads_->parts > 1 && zlib.size() >= threads_->minBytes && inflateInParts(zlib, out, *threads_)) {
        ++inParts_;
        return true;
    }
    return inflateWhole(zlib, out);
}

bool Inflater::inflateWhole(std::string_view zlib, std::span<std::byte> out)
{
    if (!state_)
        state_.reset(new (std::nothrow) State);
    if (!state_)
        return false;
    inflate_state &s = state_->inflate;
    isal_inflate_init(&s);
    // The zlib wrapper: its header is checked and so is the stream's Adler-32.
    s.crc_flag = ISAL_ZLIB;
    s.next_in = reinterpret_cast<std::uint8_t *>(const_cast<char *>(zlib.data()));
    s.avail_in = static_cast<std::uint32_t>(zlib.size());
    s.next_out = reinterpret_cast<std::uint8_t *>(out.data());
    s.avail_out = static_cast<std::uint32_t>(out.size());
    if (zlib.size() != s.avail_in || out.size() != s.avail_out)
        return false; // beyond what one call takes; no array of the format gets there
    // Exactly out.size() bytes: a stream that ends early leaves room, one that goes on does not
    // reach its final block.
    return isal_inflate(&s) == ISAL_DECOMP_OK && s.block_state == ISAL_BLOCK_FINISH && s.avail_out == 0;
}

} // namespace fbx::doc
