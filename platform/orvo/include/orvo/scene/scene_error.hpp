// Failures of the scene model.
//
//   try { scene.addItem(code); } catch (const orvo::scene::SceneError &e) { return e.code(); }
//
// Every operation that can fail throws a SceneError carrying the host result code that the
// ABI adapters hand back unchanged; nothing else is thrown on purpose.
#pragma once

#include <exception>

#include <orvo_abi/result.h>

namespace orvo::scene {

class SceneError : public std::exception {
public:
    explicit SceneError(ZrResult code) noexcept : code_(code) {}
    ZrResult code() const noexcept { return code_; }
    const char *what() const noexcept override { return "scene operation failed"; }

private:
    ZrResult code_;
};

[[noreturn]] inline void fail(ZrResult code) { throw SceneError(code); }

} // namespace orvo::scene
