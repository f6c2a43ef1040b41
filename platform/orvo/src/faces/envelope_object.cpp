/*
 * Lets modules change and evaluate a channel's envelope and walk its keys. EnvelopeObject works on
 * the envelope as a whole, and its Enumerator makes a KeyframeObject, a cursor over the same
 * envelope, so edits through one show in the other. A new cursor stands on no key: AddKey, First
 * or Last has to place it before a key can be read, changed or stepped from. Numbers for sides,
 * slope types and behaviors are checked before they are cast to scene enums.
 */
#include "faces/envelope_object.hpp"

#include <orvo/host_adapter.hpp>

#include <cmath>

ORVO_HOST_TABLE(IZrEnvelope)
ORVO_HOST_TABLE(IZrKeyframe)

namespace orvo {
namespace {

constexpr vt_IZrEnvelope kEnvelopeTable = hostTable_IZrEnvelope<EnvelopeObject>();
constexpr vt_IZrKeyframe kKeyframeTable = hostTable_IZrKeyframe<KeyframeObject>();

scene::EnvelopeSide envelopeSide(int32_t side)
{
    // Narrower than keySide: 3 is accepted for a key but refused for an end of the envelope.
    if (side != 1 && side != 2)
        scene::fail(ZR_E_INVALID);
    return static_cast<scene::EnvelopeSide>(side);
}

scene::KeySide keySide(int32_t side)
{
    if (side < 1 || side > 3)
        scene::fail(ZR_E_INVALID);
    return static_cast<scene::KeySide>(side);
}

// Reads that name one side take In for "both".
bool isIn(int32_t side)
{
    // The number goes through keySide first, so an unknown side such as 0 raises and is not taken
    // for In.
    return keySide(side) != scene::KeySide::Out;
}

} // namespace

EnvelopeObject::EnvelopeObject(std::shared_ptr<SceneFaces> faces, scene::Envelope &envelope)
    : faces_(std::move(faces)), envelope_(envelope)
{
    addFace(IID_IZrEnvelope, face_, &kEnvelopeTable, this);
}

ZrResult EnvelopeObject::ClearKeys()
{
    envelope_.clear();
    return ZR_OK;
}

ZrResult EnvelopeObject::SetBehavior(int32_t side, int32_t behavior)
{
    // The accepted values have a gap: 4 is refused just like 0 or 6. The envelope is left
    // unchanged then.
    if (behavior != 1 && behavior != 2 && behavior != 3 && behavior != 5)
        return ZR_E_INVALID;
    envelope_.setBehavior(envelopeSide(side), static_cast<scene::EndBehavior>(behavior));
    return ZR_OK;
}

int32_t EnvelopeObject::EndBehavior(int32_t side)
{
    return static_cast<int32_t>(envelope_.behavior(envelopeSide(side)));
}

int32_t EnvelopeObject::Interpolation()
{
    return static_cast<int32_t>(envelope_.interpolation());
}

ZrResult EnvelopeObject::Enumerator(void **outKeyframe)
{
    outArg(outKeyframe) = (new KeyframeObject(faces_, envelope_))->primaryInterface();
    return ZR_OK;
}

int32_t EnvelopeObject::Evaluate(double time)
{
    // Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    // An envelope with no value to give counts as 0.
    return static_cast<int32_t>(std::lround(envelope_.evaluate(time).value_or(0.0)));
}

double EnvelopeObject::EvaluateDouble(double time)
{
    return envelope_.evaluate(time).value_or(0.0);
}

KeyframeObject::KeyframeObject(std::shared_ptr<SceneFaces> faces, scene::Envelope &envelope)
    : faces_(std::move(faces)), envelope_(envelope)
{
    addFace(IID_IZrKeyframe, face_, &kKeyframeTable, this);
}

// The cursor is a position and not tied to a certain key. Standing at 4 when only 3 keys are left,
// it raises; standing at 1, it goes on with whatever key is now at 1.
std::size_t KeyframeObject::index() const
{
    // Keys may have been cleared behind the cursor.
    if (!current_ || *current_ >= envelope_.keyCount())
        scene::fail(ZR_E_NOTFOUND);
    return *current_;
}

const scene::Keyframe &KeyframeObject::key() const
{
    return envelope_.key(index());
}

ZrResult KeyframeObject::AddKey(double time, double value)
{
    // The cursor moves to the new key, so the slope and weight calls that follow apply to it.
    current_ = envelope_.addKey(time, value);
    return ZR_OK;
}

ZrResult KeyframeObject::SetSlopeType(int32_t type, int32_t side)
{
    if (type < 0 || type > 6)
        return ZR_E_INVALID;
    envelope_.setSlopeType(index(), keySide(side), static_cast<scene::SlopeType>(type));
    return ZR_OK;
}

ZrResult KeyframeObject::SetSlope(double slope, int32_t side)
{
    envelope_.setSlope(index(), keySide(side), slope);
    return ZR_OK;
}

ZrResult KeyframeObject::SetWeight(double weight, int32_t none, int32_t side)
{
    // The module's flag is turned round on the way: none = 0 passes true, any other value false.
    envelope_.setWeight(index(), keySide(side), weight, none == 0);
    return ZR_OK;
}

ZrResult KeyframeObject::First()
{
    // On an empty envelope the cursor stays as it was.
    if (envelope_.keyCount() == 0)
        return ZR_E_NOTFOUND;
    current_ = 0;
    return ZR_OK;
}

ZrResult KeyframeObject::Next()
{
    // An unplaced cursor raises here, so a walk has to start with First. With 3 keys, Next from
    // position 2 computes 3, answers ZR_E_NOTFOUND and stays on the last key.
    const std::size_t next = index() + 1;
    if (next >= envelope_.keyCount())
        return ZR_E_NOTFOUND;
    current_ = next;
    return ZR_OK;
}

ZrResult KeyframeObject::Last()
{
    // Also guards the subtraction below, which would wrap round for an unsigned count of 0.
    if (envelope_.keyCount() == 0)
        return ZR_E_NOTFOUND;
    current_ = envelope_.keyCount() - 1;
    return ZR_OK;
}

ZrResult KeyframeObject::GetTime(double *outSeconds)
{
    outArg(outSeconds) = key().time;
    return ZR_OK;
}

ZrResult KeyframeObject::GetValue(int32_t, double *outValue)
{
    // A key has one value for both sides, so the side number is neither used nor checked.
    outArg(outValue) = key().value;
    return ZR_OK;
}

ZrResult KeyframeObject::GetSlopeType(int32_t side, int32_t *outType)
{
    const scene::Keyframe &k = key();
    outArg(outType) = static_cast<int32_t>(isIn(side) ? k.slopeTypeIn : k.slopeTypeOut);
    return ZR_OK;
}

ZrResult KeyframeObject::GetSlope(int32_t side, double *outSlope)
{
    // The slope is worked out by the envelope, not read from a field of the key as the weight is.
    outArg(outSlope) = envelope_.effectiveSlope(index(), isIn(side) ? scene::KeySide::In : scene::KeySide::Out);
    return ZR_OK;
}

ZrResult KeyframeObject::GetBreaks(int32_t, uint32_t *outBreaks)
{
    outArg(outBreaks) = key().breaks();
    return ZR_OK;
}

ZrResult KeyframeObject::GetWeight(int32_t side, double *outWeight)
{
    const scene::Keyframe &k = key();
    outArg(outWeight) = isIn(side) ? k.weightIn : k.weightOut;
    return ZR_OK;
}

} // namespace orvo
