// Per-component data of a geometry: normals, UVs, colours, materials, smoothing, creases...
// An element maps its values onto control points, polygon corners, polygons or edges, directly
// or through an index array.
//
//   const fbx::FbxLayerElementNormal *n = mesh->GetElementNormal(0);
//   n->GetMappingMode() == fbx::FbxLayerElement::eByPolygonVertex;
//   fbx::FbxVector4 v = n->GetDirectArray().GetAt(i);   // all zeros outside the array
//   n->GetIndexArray().GetCount();                      // 0 when not indexed
//
// Arrays keep the file's packed components (three doubles per normal, two per UV), so a
// large mesh costs no more than its file's arrays.
#pragma once

#include <fbx/math/fbx_color.hpp>
#include <fbx/math/fbx_vector.hpp>
#include <fbx/scene/fbx_buffer.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fbx {

class FbxSurfaceMaterial;

// How one element value is packed into the array's scalars.
template <class T> struct FbxLayerElementPacking
{
    using Scalar = T;
    static constexpr int kWidth = 1;
    static T Load(const Scalar *s) { return *s; }
    static void Store(Scalar *s, const T &v) { *s = v; }
};
template <> struct FbxLayerElementPacking<FbxVector4>
{
    using Scalar = double;
    static constexpr int kWidth = 3;
    static FbxVector4 Load(const double *s) { return FbxVector4(s[0], s[1], s[2], 0.0); }
    static void Store(double *s, const FbxVector4 &v) { s[0] = v[0], s[1] = v[1], s[2] = v[2]; }
};
template <> struct FbxLayerElementPacking<FbxVector2>
{
    using Scalar = double;
    static constexpr int kWidth = 2;
    static FbxVector2 Load(const double *s) { return FbxVector2(s[0], s[1]); }
    static void Store(double *s, const FbxVector2 &v) { s[0] = v[0], s[1] = v[1]; }
};
template <> struct FbxLayerElementPacking<FbxColor>
{
    using Scalar = double;
    static constexpr int kWidth = 4;
    static FbxColor Load(const double *s) { return FbxColor(s[0], s[1], s[2], s[3]); }
    static void Store(double *s, const FbxColor &v) { s[0] = v.mRed, s[1] = v.mGreen, s[2] = v.mBlue, s[3] = v.mAlpha; }
};
template <> struct FbxLayerElementPacking<bool>
{
    using Scalar = unsigned char;
    static constexpr int kWidth = 1;
    static bool Load(const unsigned char *s) { return *s != 0; }
    static void Store(unsigned char *s, bool v) { *s = v ? 1 : 0; }
};

template <class T> class FbxLayerElementArrayTemplate
{
public:
    using Packing = FbxLayerElementPacking<T>;
    using Scalar = typename Packing::Scalar;
    static constexpr int kWidth = Packing::kWidth;

    FbxLayerElementArrayTemplate() = default;
    FbxLayerElementArrayTemplate(const FbxLayerElementArrayTemplate &) = default;
    FbxLayerElementArrayTemplate &operator=(const FbxLayerElementArrayTemplate &) = default;
    // What is left behind holds nothing known.
    FbxLayerElementArrayTemplate(FbxLayerElementArrayTemplate &&other) noexcept
        : mScalars(std::move(other.mScalars)), mFinite(std::exchange(other.mFinite, Finite::Unknown))
    {
    }
    FbxLayerElementArrayTemplate &operator=(FbxLayerElementArrayTemplate &&other) noexcept
    {
        mScalars = std::move(other.mScalars);
        mFinite = std::exchange(other.mFinite, Finite::Unknown);
        return *this;
    }

    int GetCount() const { return static_cast<int>(mScalars.size() / kWidth); }
    // Reads outside the array answer a zero value.
    T GetAt(int index) const
    {
        if (index < 0 || index >= GetCount()) {
            Scalar zero[kWidth] = {};
            return Packing::Load(zero);
        }
        return Packing::Load(&mScalars[static_cast<std::size_t>(index) * kWidth]);
    }
    T operator[](int index) const { return GetAt(index); }
    bool SetAt(int index, const T &value)
    {
        if (index < 0 || index >= GetCount())
            return false;
        mFinite = Finite::Unknown;
        Packing::Store(&mScalars[static_cast<std::size_t>(index) * kWidth], value);
        return true;
    }
    int Add(const T &value)
    {
        mFinite = Finite::Unknown;
        mScalars.resize(mScalars.size() + kWidth, Scalar{});
        Packing::Store(&mScalars[mScalars.size() - kWidth], value);
        return GetCount() - 1;
    }
    // New entries are zero.
    void SetCount(int count)
    {
        mFinite = Finite::Unknown;
        mScalars.resize(static_cast<std::size_t>(count > 0 ? count : 0) * kWidth, Scalar{});
    }
    void Resize(int count) { SetCount(count); }
    void Clear()
    {
        mFinite = Finite::Unknown;
        mScalars.clear();
    }
    void Reserve(int count) { mScalars.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * kWidth); }

    // The packed scalars, kWidth per value (readers fill this directly). Writable access
    // forgets whether the values are finite: the caller may write through it at any time.
    FbxBuffer<Scalar> &Scalars()
    {
        mFinite = Finite::Unknown;
        return mScalars;
    }
    const FbxBuffer<Scalar> &Scalars() const { return mScalars; }

    // Whether every scalar is a finite number, when that is known without looking: a reader
    // that checked the values as it decoded them says so, and every writing call forgets it.
    std::optional<bool> KnownAllFinite() const
    {
        if (mFinite == Finite::Unknown)
            return std::nullopt;
        return mFinite == Finite::All;
    }
    // Said by whoever checked the current values; any later write forgets it.
    void NoteAllFinite(bool finite) { mFinite = finite ? Finite::All : Finite::NotAll; }

private:
    enum class Finite : unsigned char { Unknown, All, NotAll };

    FbxBuffer<Scalar> mScalars;
    Finite mFinite = Finite::Unknown;
};

class FbxLayerElement
{
public:
    enum EType {
        eUnknown, eNormal, eBiNormal, eTangent, eMaterial, ePolygonGroup, eUV, eVertexColor,
        eSmoothing, eVertexCrease, eEdgeCrease, eHole, eUserData, eVisibility,
        eTextureDiffuse, eTextureDiffuseFactor, eTextureEmissive, eTextureEmissiveFactor,
        eTextureAmbient, eTextureAmbientFactor, eTextureSpecular, eTextureSpecularFactor,
        eTextureShininess, eTextureNormalMap, eTextureBump, eTextureTransparency,
        eTextureTransparencyFactor, eTextureReflection, eTextureReflectionFactor,
        eTextureDisplacement, eTextureDisplacementVector, eTypeCount
    };
    static constexpr EType sTypeTextureStartIndex = eTextureDiffuse;
    static constexpr EType sTypeTextureEndIndex = eTextureDisplacementVector;

    enum EMappingMode { eNone, eByControlPoint, eByPolygonVertex, eByPolygon, eByEdge, eAllSame };
    enum EReferenceMode { eDirect, eIndex, eIndexToDirect };

    virtual ~FbxLayerElement() = default;
    virtual EType GetType() const = 0;

    void SetMappingMode(EMappingMode mode) { mMappingMode = mode; }
    EMappingMode GetMappingMode() const { return mMappingMode; }
    void SetReferenceMode(EReferenceMode mode) { mReferenceMode = mode; }
    EReferenceMode GetReferenceMode() const { return mReferenceMode; }
    void SetName(const char *name) { mName = name ? name : ""; }
    const char *GetName() const { return mName.c_str(); }

    // File spellings, old aliases included ("ByVertice", "Index"); false when unknown.
    static bool MappingModeFromName(std::string_view name, EMappingMode &mode);
    static bool ReferenceModeFromName(std::string_view name, EReferenceMode &mode);
    static const char *MappingModeName(EMappingMode mode);
    static const char *ReferenceModeName(EReferenceMode mode);

protected:
    EMappingMode mMappingMode = eNone;
    EReferenceMode mReferenceMode = eDirect;
    std::string mName;
};

template <class T> class FbxLayerElementTemplate : public FbxLayerElement
{
public:
    FbxLayerElementArrayTemplate<T> &GetDirectArray() { return mDirect; }
    const FbxLayerElementArrayTemplate<T> &GetDirectArray() const { return mDirect; }
    FbxLayerElementArrayTemplate<int> &GetIndexArray() { return mIndex; }
    const FbxLayerElementArrayTemplate<int> &GetIndexArray() const { return mIndex; }

    // The value for array position `k` (a corner, point, polygon or edge number, as the
    // mapping says), through the index array when there is one and the mode asks for it.
    T GetValueFor(int k) const
    {
        if (mReferenceMode != eDirect && mIndex.GetCount() > 0)
            return mDirect.GetAt(mIndex.GetAt(k));
        return mDirect.GetAt(k);
    }

private:
    FbxLayerElementArrayTemplate<T> mDirect;
    FbxLayerElementArrayTemplate<int> mIndex;
};

#define FBX_LAYER_ELEMENT(Class, ValueType, Type)                                   \
    class Class : public FbxLayerElementTemplate<ValueType>                         \
    {                                                                               \
    public:                                                                         \
        EType GetType() const override { return Type; }                             \
    };

FBX_LAYER_ELEMENT(FbxLayerElementNormal, FbxVector4, eNormal)
FBX_LAYER_ELEMENT(FbxLayerElementBinormal, FbxVector4, eBiNormal)
FBX_LAYER_ELEMENT(FbxLayerElementTangent, FbxVector4, eTangent)
FBX_LAYER_ELEMENT(FbxLayerElementVertexColor, FbxColor, eVertexColor)
FBX_LAYER_ELEMENT(FbxLayerElementPolygonGroup, int, ePolygonGroup)
FBX_LAYER_ELEMENT(FbxLayerElementSmoothing, int, eSmoothing)
FBX_LAYER_ELEMENT(FbxLayerElementHole, bool, eHole)
FBX_LAYER_ELEMENT(FbxLayerElementVisibility, bool, eVisibility)
FBX_LAYER_ELEMENT(FbxLayerElementUserData, double, eUserData)
// Materials are indices into the node's material list; the direct array stays empty.
FBX_LAYER_ELEMENT(FbxLayerElementMaterial, int, eMaterial)
#undef FBX_LAYER_ELEMENT

class FbxLayerElementCrease : public FbxLayerElementTemplate<double>
{
public:
    explicit FbxLayerElementCrease(EType type = eEdgeCrease) : mType(type) {}
    EType GetType() const override { return mType; }

private:
    EType mType;
};

// UVs of one texture channel (diffuse unless the file says otherwise).
class FbxLayerElementUV : public FbxLayerElementTemplate<FbxVector2>
{
public:
    explicit FbxLayerElementUV(EType channel = eTextureDiffuse) : mChannel(channel) {}
    EType GetType() const override { return eUV; }
    EType GetTextureChannel() const { return mChannel; }

private:
    EType mChannel;
};

} // namespace fbx
