/*
 * Keeps one element pointer per type in each layer and translates mapping and reference modes to
 * and from their file names. UV elements sit in the slots of their texture channels, and the
 * general UV type stands for the diffuse slot in both reading and writing. Layers do not own what
 * they point at.
 */
#include <fbx/scene/fbx_layer.hpp>

#include <array>
#include <utility>

namespace fbx {

FbxLayerElement *FbxLayer::GetLayerElementOfType(FbxLayerElement::EType type, bool isUV) const
{
    // Guards the array index below.
    if (type < 0 || type >= FbxLayerElement::eTypeCount)
        return nullptr;
    // The general UV type has no slot lookup of its own here, so it is redirected before the isUV
    // test.
    if (type == FbxLayerElement::eUV)
        return GetUVs();
    // With isUV set, only texture slots may answer.
    if (isUV && type < FbxLayerElement::sTypeTextureStartIndex)
        return nullptr;
    return mElements[type];
}

void FbxLayer::SetLayerElementOfType(FbxLayerElement *element, FbxLayerElement::EType type)
{
    // The same redirection as in GetUVs, so an element stored as eUV is found again there.
    if (type == FbxLayerElement::eUV)
        type = FbxLayerElement::eTextureDiffuse;
    // Types out of range are ignored, and a null element clears the slot.
    if (type > FbxLayerElement::eUnknown && type < FbxLayerElement::eTypeCount)
        mElements[type] = element;
}

FbxLayerElementUV *FbxLayer::GetUVs(FbxLayerElement::EType channel) const
{
    if (channel == FbxLayerElement::eUV)
        channel = FbxLayerElement::eTextureDiffuse;
    if (channel < FbxLayerElement::sTypeTextureStartIndex || channel > FbxLayerElement::sTypeTextureEndIndex)
        return nullptr;
    // The cast is unchecked and relies on texture slots holding only UV elements, as
    // FbxGeometryBase::Slot arranges.
    return static_cast<FbxLayerElementUV *>(mElements[channel]);
}

namespace {

// Three spellings read as eByControlPoint, but MappingModeName writes only "ByVertice", so
// "ByVertex" changes on a round trip.
constexpr std::array<std::pair<std::string_view, FbxLayerElement::EMappingMode>, 8> kMappingNames{{
    {"ByPolygonVertex", FbxLayerElement::eByPolygonVertex},
    {"ByVertice", FbxLayerElement::eByControlPoint},
    {"ByVertex", FbxLayerElement::eByControlPoint},
    {"ByControlPoint", FbxLayerElement::eByControlPoint},
    {"ByPolygon", FbxLayerElement::eByPolygon},
    {"ByEdge", FbxLayerElement::eByEdge},
    {"AllSame", FbxLayerElement::eAllSame},
    {"NoMappingInformation", FbxLayerElement::eNone},
}};

constexpr std::array<std::pair<std::string_view, FbxLayerElement::EReferenceMode>, 3> kReferenceNames{{
    {"Direct", FbxLayerElement::eDirect},
    {"IndexToDirect", FbxLayerElement::eIndexToDirect},
    {"Index", FbxLayerElement::eIndex},
}};

} // namespace

bool FbxLayerElement::MappingModeFromName(std::string_view name, EMappingMode &mode)
{
    // On an unknown name mode is left untouched, so a default set by the caller survives.
    for (const auto &[text, value] : kMappingNames)
        if (text == name) {
            mode = value;
            return true;
        }
    return false;
}

bool FbxLayerElement::ReferenceModeFromName(std::string_view name, EReferenceMode &mode)
{
    for (const auto &[text, value] : kReferenceNames)
        if (text == name) {
            mode = value;
            return true;
        }
    return false;
}

const char *FbxLayerElement::MappingModeName(EMappingMode mode)
{
    switch (mode) {
    case eByControlPoint: return "ByVertice";
    case eByPolygonVertex: return "ByPolygonVertex";
    case eByPolygon: return "ByPolygon";
    case eByEdge: return "ByEdge";
    case eAllSame: return "AllSame";
    // Modes without a name of their own are written as no mapping, which reads back as eNone.
    default: return "NoMappingInformation";
    }
}

const char *FbxLayerElement::ReferenceModeName(EReferenceMode mode)
{
    // Both indexed modes are written as "IndexToDirect", so eIndex comes back as eIndexToDirect.
    return mode == eDirect ? "Direct" : "IndexToDirect";
}

} // namespace fbx
