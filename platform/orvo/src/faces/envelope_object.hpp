// A channel's envelope (IZrEnvelope) and its key cursor (IZrKeyframe).
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo_abi/channel.h>

#include <cstddef>
#include <optional>

namespace orvo {

// Whole-envelope settings and evaluation; single keys are reached only through the cursor from
// Enumerator.
class EnvelopeObject : public HostObject {
public:
    EnvelopeObject(std::shared_ptr<SceneFaces> faces, scene::Envelope &envelope);

    ZrResult ClearKeys();
    ZrResult SetBehavior(int32_t side, int32_t behavior);
    // Returns the behavior itself, so an unknown side raises.
    int32_t EndBehavior(int32_t side);
    int32_t Interpolation();
    // Each call gives a new cursor with its own position.
    ZrResult Enumerator(void **outKeyframe);
    int32_t Evaluate(double time);
    double EvaluateDouble(double time);

private:
    std::shared_ptr<SceneFaces> faces_;
    // Not owned: the envelope has to outlast this object.
    scene::Envelope &envelope_;
    HostFace face_;
};

// A movable position in an envelope's keys. Reads and changes act on the key it stands on.
class KeyframeObject : public HostObject {
public:
    KeyframeObject(std::shared_ptr<SceneFaces> faces, scene::Envelope &envelope);

    ZrResult AddKey(double time, double value);
    ZrResult SetSlopeType(int32_t type, int32_t side);
    ZrResult SetSlope(double slope, int32_t side);
    ZrResult SetWeight(double weight, int32_t none, int32_t side);
    ZrResult First();
    ZrResult Next();
    ZrResult Last();
    ZrResult GetTime(double *outSeconds);
    ZrResult GetValue(int32_t side, double *outValue);
    ZrResult GetSlopeType(int32_t side, int32_t *outType);
    ZrResult GetSlope(int32_t side, double *outSlope);
    ZrResult GetBreaks(int32_t which, uint32_t *outBreaks);
    ZrResult GetWeight(int32_t side, double *outWeight);

private:
    const scene::Keyframe &key() const;
    // The checked position; raises ZR_E_NOTFOUND when there is no such key.
    std::size_t index() const;

    std::shared_ptr<SceneFaces> faces_;
    scene::Envelope &envelope_;
    // Empty until AddKey, First or Last succeeds. It can fall out of range when keys are cleared
    // elsewhere, so use index() to read it.
    std::optional<std::size_t> current_;
    HostFace face_;
};

} // namespace orvo
