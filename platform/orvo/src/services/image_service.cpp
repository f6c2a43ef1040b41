#include "services/image_service.hpp"

#include <orvo/host_adapter.hpp>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>

ORVO_HOST_TABLE(IZrImage)
ORVO_HOST_TABLE(IZrImageService)

namespace orvo {
namespace {

constexpr vt_IZrImage kImageTable = hostTable_IZrImage<HostImage>();
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t bigEndian32(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Colour types 4 and 6 have an alpha channel; the others have alpha when a tRNS chunk comes
// before the image data.
bool pngHasAlpha(std::istream &in, unsigned colourType)
{
    if (colourType == 4 || colourType == 6)
        return true;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char *>(chunk), 8)) {
        const std::uint32_t length = bigEndian32(chunk);
        if (std::memcmp(chunk + 4, "tRNS", 4) == 0)
            return true;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0)
            return false;
        in.seekg(std::streamoff(length) + 4, std::ios::cur);   // data and CRC
    }
    return false;
}

} // namespace

HostImage::HostImage(bool alpha) : alpha_(alpha)
{
    addFace(IID_IZrImage, face_, &kImageTable, this);
}

std::optional<bool> imageHasAlpha(const char *fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::array<unsigned char, 33> header{};
    in.read(reinterpret_cast<char *>(header.data()), header.size());
    const std::streamsize got = in.gcount();
    in.clear();
    // PNG: signature, then the IHDR chunk whose colour type is its data's tenth byte.
    if (got >= 33 && std::memcmp(header.data(), kPngSignature, 8) == 0 &&
        std::memcmp(header.data() + 12, "IHDR", 4) == 0) {
        in.seekg(33);
        return pngHasAlpha(in, header[25]);
    }
    // TGA: the image descriptor's low four bits count alpha bits.
    const std::string name(fileName);
    const bool tga = name.size() > 4 && (name.compare(name.size() - 4, 4, ".tga") == 0 ||
                                         name.compare(name.size() - 4, 4, ".TGA") == 0);
    if (tga && got >= 18)
        return (header[17] & 0x0F) != 0;
    return false;
}

const vt_IZrImageService ImageServiceImpl::table = hostTable_IZrImageService<ImageServiceImpl>();

ZrResult ImageServiceImpl::Load(void **outImage, const char *fileName)
{
    if (!outImage || !fileName)
        return ZR_E_INVALID;
    *outImage = nullptr;
    const auto alpha = imageHasAlpha(fileName);
    if (!alpha)
        return ZR_E_NOTFOUND;
    *outImage = (new HostImage(*alpha))->primaryInterface();
    return ZR_OK;
}

} // namespace orvo
