// Evaluation layer on arbitrary bytes: key arrays as a file would give them (times, values,
// run-length attributes, extrapolation), evaluated everywhere that matters; matrices of
// arbitrary doubles decomposed in every rotation order; smoothing of arbitrary meshes.
#include <fbx/eval/anim_curve_attributes.hpp>
#include <fbx/eval/anim_curve_data.hpp>
#include <fbx/eval/layer_baking.hpp>
#include <fbx/eval/smoothing.hpp>
#include <fbx/math/fbx_rotation_order.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Turns fuzzer input into calls on the evaluation layer. The entry point wraps the input in one
// reader, and its first byte picks the curve, matrix or smoothing run, which draws its counts,
// keys and numbers from that same reader. Reads past the end give zeros, so a short input still
// completes its run. Results are not compared with expected values; what counts is that no call
// crashes. Adding or dropping a read shifts the meaning of the bytes after it, and so of saved
// inputs.
class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : mData(data), mSize(size) {}
    // Copies what is left, up to the size of T, over a zeroed value. With 3 bytes left, a 4-byte
    // read takes those 3, leaves the fourth byte zero and moves mPos to the end. T must be
    // trivially copyable because its bytes are overwritten directly.
    template <class T> T take()
    {
        T v{};
        const std::size_t n = mSize - mPos < sizeof(T) ? mSize - mPos : sizeof(T);
        std::memcpy(&v, mData + mPos, n);
        mPos += n;
        return v;
    }
    bool empty() const { return mPos >= mSize; }

private:
    // Borrowed from the fuzzer, so a reader must not outlive the call that made it.
    const std::uint8_t *mData;
    std::size_t mSize;
    // Stays at or below mSize, which keeps the unsigned subtraction in take() from wrapping.
    std::size_t mPos = 0;
};

// Works on one curve throughout: fills it, evaluates it as decoded, passes its attributes through
// encode and decode, then changes the keys and bakes the result.
void curve(Bytes &in)
{
    fbx::FbxAnimCurveData c;
    // The remainder keeps the cast within 0 to 6; a byte of 9 gives 2.
    c.SetPreExtrapolation(static_cast<fbx::EFbxExtrapolationType>(in.take<std::uint8_t>() % 7));
    c.SetPostExtrapolation(static_cast<fbx::EFbxExtrapolationType>(in.take<std::uint8_t>() % 7));
    // Read as signed, so negative repeat counts are tried too.
    c.SetPreExtrapolationCount(in.take<std::int8_t>());
    c.SetPostExtrapolationCount(in.take<std::int8_t>());
    // Gives 0 to 23 keys, so the empty curve is covered.
    const int keyCount = in.take<std::uint8_t>() % 24;
    std::vector<std::int32_t> flags, refs;
    std::vector<float> data;
    auto &keys = c.Keys();
    for (int i = 0; i < keyCount; ++i) {
        // Times come in any order and may repeat; the value can be any float bit pattern, NaN and
        // infinity included.
        keys.emplace_back(fbx::FbxTime(in.take<std::int64_t>()), in.take<float>());
        flags.push_back(in.take<std::int32_t>());
        // Four floats go with each flags entry, so 3 keys give 12 floats.
        for (int d = 0; d < 4; ++d)
            data.push_back(in.take<float>());
        // Run lengths may be zero or negative, and their sum need not match the key count.
        refs.push_back(in.take<std::int8_t>());
    }
    // Drop a few entries sometimes so the arrays disagree.
    const std::uint8_t trim = in.take<std::uint8_t>();
    // Bit 0 leaves the last group of four one float short and bit 1 drops the last run length; a
    // trim of 3 does both. The empty checks matter because pop_back on an empty vector is
    // undefined.
    if (trim & 1 && !data.empty())
        data.pop_back();
    if (trim & 2 && !refs.empty())
        refs.pop_back();
    fbx::FbxDecodeKeyAttributes(flags, data, refs, keys);

    std::vector<fbx::FbxTime> times = {fbx::FBXSDK_TIME_INFINITE, fbx::FBXSDK_TIME_MINUS_INFINITE, fbx::FBXSDK_TIME_ZERO};
    for (const fbx::FbxAnimCurveKey &k : keys) {
        times.push_back(k.GetTime());
        // The signed offset lands before or after the key, reaching the stretches between keys and
        // beyond the ends.
        times.push_back(k.GetTime() + fbx::FbxTime(in.take<std::int32_t>()));
    }
    for (fbx::FbxTime t : times)
        c.Evaluate(t);
    // Starts one before the first index and ends one past the last, so both out-of-range sides are
    // asked for even when there are no keys.
    for (int i = -1; i <= keyCount; ++i) {
        c.KeyGetLeftDerivative(i);
        c.KeyGetRightDerivative(i);
        c.KeyGetLeftTangentWeight(i);
    }
    const fbx::FbxKeyAttributeArrays encoded = fbx::FbxEncodeKeyAttributes(keys);
    // Sized beforehand so the decoder has as many keys to fill as were encoded.
    std::vector<fbx::FbxAnimCurveKey> again(keys.size());
    fbx::FbxDecodeKeyAttributes(encoded.flags, encoded.data, encoded.refCounts, again);
    // Comes after the evaluation and encoding above, which therefore see the keys as decoded; the
    // baking below samples the reworked curve.
    fbx::FbxUpdateAutoTangents(keys);
    fbx::FbxScaleCurveValues(keys, -1.0);

    fbx::FbxTimeSpan span;
    if (c.GetTimeInterval(span)) {
        fbx::FbxBakeChannel channel;
        fbx::FbxBakeLayer base;
        // Holds the curve by reference, so the layer and the channel that copies it must not
        // outlive c.
        base.evaluate = [&c](fbx::FbxTime t) { return static_cast<double>(c.Evaluate(t)); };
        channel.layers.push_back(base);
        std::vector<fbx::FbxAnimCurveKey> baked;
        // Widened before the shift so no high bits are lost. A read of 1 gives 1048576, the
        // largest stays below 2 to the power 52, and a zero period is possible.
        const fbx::FbxTime period(static_cast<fbx::FbxLongLong>(in.take<std::uint32_t>()) << 20);
        std::string problem;
        // Keep the run short: the sample count is bounded here, not by the library's cap.
        std::vector<fbx::FbxTime> grid;
        // The grid serves only as a trial: baking runs only if the same span and period pass with
        // a limit of 4096 samples.
        if (fbx::FbxBakeSampleTimes(span.GetStart(), span.GetStop(), period, grid, &problem, 4096))
            fbx::FbxBakeChannelKeys(channel, span.GetStart(), span.GetStop(), period, baked, &problem);
    }
}

// Fills all sixteen cells with raw doubles, so singular, huge and NaN matrices reach each
// decomposition.
void matrix(Bytes &in)
{
    fbx::FbxAMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = in.take<double>();
    m.GetT();
    m.GetR();
    m.GetS();
    m.GetQ();
    m.Inverse();
    // Counts through the rotation orders by number, with eSphericXYZ included as the upper bound.
    for (int o = 0; o <= fbx::eSphericXYZ; ++o)
        fbx::FbxMatrixToEuler(m, static_cast<fbx::EFbxRotationOrder>(o));
    fbx::FbxVector4 t, shear, s;
    fbx::FbxQuaternion q;
    double sign = 0;
    // Takes the same sixteen values through the general matrix type, whose decomposition also
    // yields shear and a sign.
    fbx::FbxMatrix(m).GetElements(t, q, shear, s, sign);
    fbx::FbxMatrix(m).Inverse();
}

// Builds a mesh whose arrays need not agree: polygon sizes are drawn independently of the corner
// count, and sizes and indices may be negative.
void smoothing(Bytes &in)
{
    std::vector<int> sizes, vertices, edges;
    std::vector<fbx::FbxVector4> normals;
    const int polygons = in.take<std::uint8_t>() % 16;
    for (int p = 0; p < polygons; ++p)
        sizes.push_back(in.take<std::int8_t>());
    const int corners = in.take<std::uint8_t>();
    for (int c = 0; c < corners; ++c) {
        vertices.push_back(in.take<std::int8_t>());
        normals.emplace_back(in.take<std::int8_t>(), in.take<std::int8_t>(), in.take<std::int8_t>());
    }
    const int edgeEnds = in.take<std::uint8_t>();
    for (int e = 0; e < edgeEnds; ++e)
        edges.push_back(in.take<std::int8_t>());
    // Sometimes leaves one normal fewer than there are corners.
    if (in.take<std::uint8_t>() & 1 && !normals.empty())
        normals.pop_back();
    // Initialised by position; three of the four arrays are int vectors, so swapping them would
    // still compile.
    const fbx::FbxSmoothingMesh mesh{vertices, sizes, normals, edges};
    std::vector<int> edgeSmooth, groups;
    // Polygon groups are derived from the edge flags, so they are computed only once those were
    // produced.
    if (fbx::FbxComputeEdgeSmoothingFromNormals(mesh, edgeSmooth))
        fbx::FbxComputePolygonSmoothingFromEdgeSmoothing(mesh, edgeSmooth, groups);
}

} // namespace

// The first byte modulo 3 picks the run: 4 gives the matrix run, 3 the curve run. An empty input
// reads as zero and runs an empty curve.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bytes in(data, size);
    switch (in.take<std::uint8_t>() % 3) {
    case 1: matrix(in); break;
    case 2: smoothing(in); break;
    default: curve(in); break;
    }
    return 0;
}
