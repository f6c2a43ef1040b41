/*
 * Converts between animation keys and the three parallel arrays a file stores: flags, four floats
 * per attribute, and the number of consecutive keys sharing it. Encoding merges equal neighbours
 * into runs; decoding spreads the runs over keys that already exist. Weights and velocities travel
 * in pairs, as two 16-bit numbers inside one float's bits.
 */
#include "fbx/eval/anim_curve_attributes.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace fbx {

namespace {

using Def = FbxAnimCurveDef;
// Steps per 1.0 in a packed half: 0.25 is stored as 2500.
constexpr double kUnit = 10000.0;
// The code the default weight is written as; read back as the exact default.
constexpr uint32_t kDefaultWeightCode = 3333;

// The limits span both the signed and unsigned 16-bit ranges, as the sign is chosen on reading.
// NaN becomes 0. The cast goes through int32 because converting a negative double straight to
// unsigned is undefined: -0.5 gives -5000, kept as 0xEC78.
uint32_t packHalf(float v)
{
    const double scaled = std::round(static_cast<double>(v) * kUnit);
    const double clamped = std::clamp(std::isnan(scaled) ? 0.0 : scaled, -32768.0, 65535.0);
    return static_cast<uint32_t>(static_cast<int32_t>(clamped)) & 0xFFFFu;
}

float unpackHalf(uint32_t half, bool isSigned)
{
    if (!isSigned && half == kDefaultWeightCode)
        return Def::sDEFAULT_WEIGHT;
    const double v = isSigned ? static_cast<int16_t>(static_cast<uint16_t>(half)) : static_cast<double>(half);
    return static_cast<float>(v / kUnit);
}

// One attribute as the file stores it.
struct Attribute {
    int32_t flags = 0;
    float data[4] = {};

    // Compares bits because a packed pair can form a NaN, which `==` would find unequal to itself.
    // A velocity of -0.0001 in the high half is 0xFFFF, enough to do so.
    bool operator==(const Attribute &o) const
    {
        return flags == o.flags && std::memcmp(data, o.data, sizeof data) == 0;
    }
};

Attribute attributeOf(const FbxAnimCurveKey &k)
{
    Attribute a;
    a.flags = k.GetFlags();
    a.data[0] = k.GetDataFloat(Def::eRightSlope);
    a.data[1] = k.GetDataFloat(Def::eNextLeftSlope);
    // The third float has two meanings: the bias of a TCB key, or a pair of weights.
    a.data[2] = k.IsTCB() ? k.GetDataFloat(Def::eTCBBias)
                          : FbxPackKeyPair(k.GetDataFloat(Def::eRightWeight), k.GetDataFloat(Def::eNextLeftWeight));
    a.data[3] = FbxPackKeyPair(k.GetDataFloat(Def::eRightVelocity), k.GetDataFloat(Def::eNextLeftVelocity));
    return a;
}

void apply(const Attribute &a, FbxAnimCurveKey &k)
{
    // Flags go first because `IsTCB` below, which decides how the third float is read, depends on
    // the key's new state.
    k.SetFlags(a.flags);
    k.SetDataFloat(Def::eRightSlope, a.data[0]);
    k.SetDataFloat(Def::eNextLeftSlope, a.data[1]);
    float low = 0, high = 0;
    if (k.IsTCB()) {
        k.SetDataFloat(Def::eTCBBias, a.data[2]);
        k.SetDataFloat(Def::eNextLeftWeight, Def::sDEFAULT_WEIGHT);
    } else {
        FbxUnpackKeyPair(a.data[2], low, high, false);
        k.SetDataFloat(Def::eRightWeight, low);
        k.SetDataFloat(Def::eNextLeftWeight, high);
    }
    FbxUnpackKeyPair(a.data[3], low, high, true);
    k.SetDataFloat(Def::eRightVelocity, low);
    k.SetDataFloat(Def::eNextLeftVelocity, high);
}

} // namespace

// `low` takes bits 0 to 15 and `high` bits 16 to 31. The result is a bit container, not a number
// to calculate with.
float FbxPackKeyPair(float low, float high)
{
    return std::bit_cast<float>(packHalf(low) | (packHalf(high) << 16));
}

void FbxUnpackKeyPair(float packed, float &low, float &high, bool isSigned)
{
    const uint32_t bits = std::bit_cast<uint32_t>(packed);
    low = unpackHalf(bits & 0xFFFFu, isSigned);
    high = unpackHalf(bits >> 16, isSigned);
}

// Applies what it can and returns the problems found, joined by "; ", or an empty string if there
// were none.
std::string FbxDecodeKeyAttributes(std::span<const int32_t> flags, std::span<const float> data,
                                   std::span<const int32_t> refCounts, std::span<FbxAnimCurveKey> keys)
{
    std::string problem;
    auto note = [&](const std::string &text) {
        if (!problem.empty())
            problem += "; ";
        problem += text;
    };

    size_t runs = refCounts.size();
    if (flags.size() != runs || data.size() != 4 * runs) {
        note("attribute arrays disagree: " + std::to_string(flags.size()) + " flags, " + std::to_string(data.size())
             + " data floats, " + std::to_string(refCounts.size()) + " reference counts");
        // Keeps the attributes that are complete in all three arrays: 11 data floats suffice for
        // two.
        runs = std::min({runs, flags.size(), data.size() / 4});
    }

    size_t next = 0;
    Attribute last;
    bool haveLast = false;
    for (size_t j = 0; j < runs; ++j) {
        Attribute a;
        a.flags = flags[j];
        std::copy_n(data.begin() + 4 * j, 4, a.data);
        if (refCounts[j] < 0)
            note("attribute " + std::to_string(j) + " has a negative reference count");
        const size_t count = refCounts[j] > 0 ? static_cast<size_t>(refCounts[j]) : 0;
        // `next` never passes `keys.size()`, so the subtraction cannot wrap, and surplus counts
        // are cut off.
        const size_t take = std::min(count, keys.size() - next);
        for (size_t k = 0; k < take; ++k)
            apply(a, keys[next + k]);
        next += take;
        last = a;
        haveLast = true;
    }

    // Summed apart from `next`, which stops at the last key: counts 3 and 4 over 5 keys give 7
    // here, and the excess is reported.
    size_t covered = 0;
    for (size_t j = 0; j < runs; ++j)
        covered += refCounts[j] > 0 ? static_cast<size_t>(refCounts[j]) : 0;
    if (covered != keys.size())
        note("attribute reference counts cover " + std::to_string(covered) + " keys of " + std::to_string(keys.size()));
    // Keys left over take the last attribute, even one whose count was 0. With no attribute, they
    // stay as they were.
    if (haveLast)
        for (; next < keys.size(); ++next)
            apply(last, keys[next]);
    return problem;
}

// Merges adjacent keys only: attributes A, A, B, A give counts 2, 1, 1.
FbxKeyAttributeArrays FbxEncodeKeyAttributes(std::span<const FbxAnimCurveKey> keys)
{
    FbxKeyAttributeArrays out;
    Attribute run;
    for (const FbxAnimCurveKey &k : keys) {
        const Attribute a = attributeOf(k);
        // The emptiness test matters for the first key, which could equal the default-built `run`.
        if (!out.refCounts.empty() && a == run) {
            ++out.refCounts.back();
            continue;
        }
        run = a;
        out.flags.push_back(a.flags);
        out.data.insert(out.data.end(), a.data, a.data + 4);
        out.refCounts.push_back(1);
    }
    return out;
}

} // namespace fbx
