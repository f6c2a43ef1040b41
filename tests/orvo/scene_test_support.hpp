// Helpers shared by the scene tests.
#pragma once

#include "orvo/scene/scene_error.hpp"

namespace orvo_test {

// The result code a call throws, ZR_OK when it throws none.
inline ZrResult codeOf(auto &&call)
{
    try {
        call();
    } catch (const orvo::scene::SceneError &e) {
        return e.code();
    }
    return ZR_OK;
}

} // namespace orvo_test
