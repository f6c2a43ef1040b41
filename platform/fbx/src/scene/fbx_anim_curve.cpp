#include <fbx/scene/fbx_anim_curve.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxAnimCurve, FbxObject)

namespace {

using D = FbxAnimCurveDef;
constexpr unsigned kTangentBits = D::eTangentAuto | D::eTangentTCB | D::eTangentUser | D::eTangentGenericBreak;
constexpr unsigned kOverrideBits = D::eTangentGenericClamp | D::eTangentGenericTimeIndependent | D::eTangentGenericClampProgressive;
constexpr unsigned kInterpolationBits = D::eInterpolationConstant | D::eInterpolationLinear | D::eInterpolationCubic;

// Weights and velocities are two 1/10000 units packed into a float's bits: low half for the
// key's right side, high half for the next key's left side.
float packedHalf(float packed, bool high)
{
    const auto bits = std::bit_cast<std::uint32_t>(packed);
    return static_cast<float>(high ? bits >> 16 : bits & 0xFFFFu) / 10000.0f;
}

float setPackedHalf(float packed, bool high, float value)
{
    auto bits = std::bit_cast<std::uint32_t>(packed);
    const auto units = static_cast<std::uint32_t>(std::clamp(std::lround(value * 10000.0f), 0L, 0xFFFFL));
    bits = high ? (bits & 0xFFFFu) | (units << 16) : (bits & 0xFFFF0000u) | units;
    return std::bit_cast<float>(bits);
}

float defaultWeights() { return setPackedHalf(setPackedHalf(0.0f, false, D::sDEFAULT_WEIGHT), true, D::sDEFAULT_WEIGHT); }

} // namespace

FbxTime FbxAnimCurve::KeyGetTime(int index) const
{
    const Key *k = At(index);
    return k ? k->time : FbxTime();
}

float FbxAnimCurve::KeyGetValue(int index) const
{
    const Key *k = At(index);
    return k ? k->value : 0.0f;
}

FbxAnimCurveDef::EInterpolationType FbxAnimCurve::KeyGetInterpolation(int index) const
{
    const Key *k = At(index);
    const unsigned bits = k ? (k->flags & kInterpolationBits) : 0u;
    if (bits & D::eInterpolationConstant)
        return D::eInterpolationConstant;
    if (bits & D::eInterpolationLinear)
        return D::eInterpolationLinear;
    return D::eInterpolationCubic;
}

FbxAnimCurveDef::ETangentMode FbxAnimCurve::KeyGetTangentMode(int index, bool includeOverrides) const
{
    const Key *k = At(index);
    if (!k)
        return D::eTangentAuto;
    const unsigned mask = includeOverrides ? (kTangentBits | kOverrideBits) : kTangentBits;
    return static_cast<D::ETangentMode>(k->flags & mask);
}

FbxAnimCurveDef::EConstantMode FbxAnimCurve::KeyGetConstantMode(int index) const
{
    const Key *k = At(index);
    return k && (k->flags & D::eConstantNext) ? D::eConstantNext : D::eConstantStandard;
}

bool FbxAnimCurve::KeyGetBreak(int index) const
{
    const Key *k = At(index);
    return k && (k->flags & D::eTangentGenericBreak);
}

float FbxAnimCurve::KeyGetRightDerivative(int index) const
{
    const Key *k = At(index);
    return k ? k->data[0] : 0.0f;
}

float FbxAnimCurve::KeyGetLeftDerivative(int index) const
{
    // A key's left slope is stored on the key before it.
    const Key *prev = At(index - 1);
    if (prev)
        return prev->data[1];
    return KeyGetRightDerivative(index);
}

bool FbxAnimCurve::KeyIsRightTangentWeighted(int index) const
{
    const Key *k = At(index);
    return k && (k->flags & D::eWeightedRight);
}

bool FbxAnimCurve::KeyIsLeftTangentWeighted(int index) const
{
    const Key *prev = At(index - 1);
    return prev && (prev->flags & D::eWeightedNextLeft);
}

float FbxAnimCurve::KeyGetRightTangentWeight(int index) const
{
    const Key *k = At(index);
    return k && (k->flags & D::eWeightedRight) ? packedHalf(k->data[2], false) : D::sDEFAULT_WEIGHT;
}

float FbxAnimCurve::KeyGetLeftTangentWeight(int index) const
{
    const Key *prev = At(index - 1);
    return prev && (prev->flags & D::eWeightedNextLeft) ? packedHalf(prev->data[2], true) : D::sDEFAULT_WEIGHT;
}

float FbxAnimCurve::KeyGetRightTangentVelocity(int index) const
{
    const Key *k = At(index);
    return k && (k->flags & D::eVelocityRight) ? packedHalf(k->data[3], false) : D::sDEFAULT_VELOCITY;
}

float FbxAnimCurve::KeyGetLeftTangentVelocity(int index) const
{
    const Key *prev = At(index - 1);
    return prev && (prev->flags & D::eVelocityNextLeft) ? packedHalf(prev->data[3], true) : D::sDEFAULT_VELOCITY;
}

int FbxAnimCurve::KeyAdd(FbxTime time)
{
    auto it = std::lower_bound(mKeys.begin(), mKeys.end(), time, [](const Key &k, FbxTime t) { return k.time < t; });
    if (it != mKeys.end() && it->time == time)
        return static_cast<int>(it - mKeys.begin());
    Key key;
    key.time = time;
    key.data[2] = defaultWeights();
    it = mKeys.insert(it, key);
    return static_cast<int>(it - mKeys.begin());
}

bool FbxAnimCurve::KeySet(int index, FbxTime time, float value, D::EInterpolationType interpolation,
                          D::ETangentMode tangentMode, float rightSlope, float nextLeftSlope,
                          D::EWeightedMode weightedMode, float rightWeight, float nextLeftWeight,
                          float rightVelocity, float nextLeftVelocity)
{
    Key *k = At(index);
    if (!k)
        return false;
    k->time = time;
    k->value = value;
    k->flags = static_cast<unsigned>(interpolation) | static_cast<unsigned>(tangentMode) |
               static_cast<unsigned>(weightedMode);
    k->data[0] = rightSlope;
    k->data[1] = nextLeftSlope;
    k->data[2] = setPackedHalf(setPackedHalf(0.0f, false, rightWeight), true, nextLeftWeight);
    k->data[3] = setPackedHalf(setPackedHalf(0.0f, false, rightVelocity), true, nextLeftVelocity);
    if (rightVelocity != 0.0f || nextLeftVelocity != 0.0f)
        k->flags |= D::eVelocityAll;
    return true;
}

void FbxAnimCurve::KeySetValue(int index, float value)
{
    if (Key *k = At(index))
        k->value = value;
}

void FbxAnimCurve::KeySetInterpolation(int index, D::EInterpolationType interpolation)
{
    if (Key *k = At(index))
        k->flags = (k->flags & ~kInterpolationBits) | interpolation;
}

void FbxAnimCurve::KeySetTangentMode(int index, D::ETangentMode tangent)
{
    if (Key *k = At(index))
        k->flags = (k->flags & ~(kTangentBits | kOverrideBits)) | tangent;
}

void FbxAnimCurve::KeySetBreak(int index, bool broken)
{
    if (Key *k = At(index))
        k->flags = broken ? (k->flags | D::eTangentGenericBreak) : (k->flags & ~static_cast<unsigned>(D::eTangentGenericBreak));
}

void FbxAnimCurve::KeySetRightDerivative(int index, float slope)
{
    if (Key *k = At(index))
        k->data[0] = slope;
}

void FbxAnimCurve::KeySetLeftDerivative(int index, float slope)
{
    if (Key *prev = At(index - 1))
        prev->data[1] = slope;
}

void FbxAnimCurve::KeySetRightTangentWeight(int index, float weight, bool)
{
    if (Key *k = At(index)) {
        k->flags |= D::eWeightedRight;
        k->data[2] = setPackedHalf(k->data[2], false, weight);
    }
}

void FbxAnimCurve::KeySetLeftTangentWeight(int index, float weight, bool)
{
    if (Key *prev = At(index - 1)) {
        prev->flags |= D::eWeightedNextLeft;
        prev->data[2] = setPackedHalf(prev->data[2], true, weight);
    }
}

float FbxAnimCurve::Evaluate(FbxTime time, int *lastIndex) const
{
    if (mKeys.empty())
        return static_cast<float>(mDefault);
    if (time <= mKeys.front().time)
        return mKeys.front().value;
    if (time >= mKeys.back().time)
        return mKeys.back().value;
    auto next = std::upper_bound(mKeys.begin(), mKeys.end(), time, [](FbxTime t, const Key &k) { return t < k.time; });
    const Key &a = *(next - 1);
    const Key &b = *next;
    if (lastIndex)
        *lastIndex = static_cast<int>(next - mKeys.begin()) - 1;
    if (a.flags & D::eInterpolationConstant)
        return (a.flags & D::eConstantNext) ? b.value : a.value;
    const double span = (b.time - a.time).GetSecondDouble();
    const double u = (time - a.time).GetSecondDouble() / span;
    if (a.flags & D::eInterpolationLinear)
        return static_cast<float>(a.value + (b.value - a.value) * u);
    // Cubic Hermite over the segment with the stored slopes (value per second).
    const double h00 = (1 + 2 * u) * (1 - u) * (1 - u), h10 = u * (1 - u) * (1 - u);
    const double h01 = u * u * (3 - 2 * u), h11 = u * u * (u - 1);
    return static_cast<float>(h00 * a.value + h10 * span * a.data[0] + h01 * b.value + h11 * span * a.data[1]);
}

bool FbxAnimCurve::GetTimeInterval(FbxTimeSpan &span) const
{
    if (mKeys.empty()) {
        span = FbxTimeSpan();
        return false;
    }
    span.Set(mKeys.front().time, mKeys.back().time);
    return true;
}

bool FbxAnimCurve::SetKeysFromFile(std::span<const FbxLongLong> times, std::span<const float> values,
                                   std::span<const int> attrFlags, std::span<const float> attrData,
                                   std::span<const int> attrRefCount)
{
    mKeys.clear();
    const std::size_t n = times.size();
    if (values.size() != n || attrFlags.size() != attrRefCount.size() || attrData.size() < attrFlags.size() * 4)
        return false;
    std::uint64_t covered = 0;
    for (int c : attrRefCount) {
        if (c < 0)
            return false;
        covered += static_cast<std::uint64_t>(c);
    }
    if (covered < n)
        return false;
    mKeys.resize(n);
    std::size_t attr = 0;
    int left = attrRefCount.empty() ? 0 : attrRefCount[0];
    for (std::size_t i = 0; i < n; ++i) {
        while (left == 0) {
            ++attr;
            left = attrRefCount[attr];
        }
        --left;
        Key &k = mKeys[i];
        k.time = FbxTime(times[i]);
        k.value = values[i];
        k.flags = static_cast<unsigned>(attrFlags[attr]);
        std::copy_n(&attrData[attr * 4], 4, k.data);
    }
    return true;
}

} // namespace fbx
