// The image service: images opened by file name, which say whether they carry alpha. The
// stand-in reads only as much of the file as that needs: the PNG header and chunk list, or the
// TGA header; any other readable file is an image without alpha.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <orvo_abi/item.h>

#include <optional>

namespace orvo {

class HostImage : public HostObject {
public:
    explicit HostImage(bool alpha);
    // Bit value 4: the image has alpha.
    uint32_t Format() { return alpha_ ? 4u : 0u; }

private:
    bool alpha_;
    HostFace face_;
};

// Whether an image file carries alpha; nullopt when it cannot be read.
std::optional<bool> imageHasAlpha(const char *fileName);

class ImageServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult Load(void **outImage, const char *fileName);

    static const vt_IZrImageService table;
};

} // namespace orvo
