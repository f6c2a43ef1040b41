// Import options for the next loads of a test, handed to the host's loader-options service as
// the options command leaves them: an options object of the loaded module, filled through its
// stream form.
//
//   LoadOptions options;  options.loadMaterials = false;
//   interchange_test::UseLoadOptions(SharedHost(), options);
//   ...  host.services().loaderOptions.set(nullptr);   // back to the configuration's
#pragma once

#include "block_stream.hpp"
#include "load_options.hpp"

#include <orvo/host.hpp>

#include <orvo_abi/loader.h>
#include <orvo_abi/stream.h>

#include <gtest/gtest.h>

namespace interchange_test {

inline void UseLoadOptions(orvo::Host &host, const LoadOptions &options)
{
    ASSERT_FALSE(host.modules().empty());
    void *loader = nullptr;
    ASSERT_EQ(host.modules().front()->generate("fbx2013", IID_IZrLoader1, &loader), ZR_OK);
    auto **loaderFace = static_cast<vt_IZrLoader1 **>(loader);
    void *object = nullptr;
    ASSERT_EQ((*loaderFace)->SpawnOptions(loaderFace, &object), ZR_OK);
    LoadOptionsIO wanted;
    wanted.Options() = options;
    BlockStream stream;
    ASSERT_EQ(wanted.Write(stream.Writer()), ZR_OK);
    void *streamFace = nullptr;
    ASSERT_EQ(ZrQueryInterface(object, &IID_IZrStreamIO, &streamFace), ZR_OK);
    auto **io = static_cast<vt_IZrStreamIO **>(streamFace);
    EXPECT_EQ((*io)->Read(io, stream.Reader()), ZR_OK);
    host.services().loaderOptions.set(object);
    ZrRelease(streamFace);
    ZrRelease(object);
    ZrRelease(loader);
}

} // namespace interchange_test
