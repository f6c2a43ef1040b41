#include "fbx/document/inflater.hpp"

#include <libdeflate.h>

namespace fbx::doc {

Inflater::~Inflater() { libdeflate_free_decompressor(decompressor_); }

bool Inflater::inflateExact(std::string_view zlib, std::span<std::byte> out)
{
    if (!decompressor_)
        decompressor_ = libdeflate_alloc_decompressor();
    if (!decompressor_)
        return false;
    // A null "actual size" makes libdeflate insist on exactly out.size() bytes; the zlib wrapper
    // checks the stream's Adler-32 as well.
    return libdeflate_zlib_decompress(decompressor_, zlib.data(), zlib.size(), out.data(), out.size(), nullptr) ==
           LIBDEFLATE_SUCCESS;
}

} // namespace fbx::doc
