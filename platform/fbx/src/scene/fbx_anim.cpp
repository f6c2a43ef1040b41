/*
 * Builds animation stacks, layers and curve nodes out of properties and connections, so time
 * spans, layer settings and channel values are found by name and not held in C++ members. A curve
 * node's channels are its properties whose names start with "d|", and the curves of a channel are
 * source objects connected to that property. A channel number is a position among those prefixed
 * properties, worked out by a scan at each lookup. CreateTypedCurveNode ties the parts together:
 * it makes the node, gives it channels from the property's current value, then links it to the
 * layer and to the property.
 */
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include <cstring>
#include <string>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxCollection, FbxObject)
FBX_OBJECT_CLASS_IMPL(FbxAnimStack, FbxCollection)
FBX_OBJECT_CLASS_IMPL(FbxAnimLayer, FbxCollection)
FBX_OBJECT_CLASS_IMPL(FbxAnimCurveNode, FbxObject)

FbxAnimStack::FbxAnimStack()
{
    AddTextProperty("Description", "");
    // The span accessors look these four up by name, so the strings must match theirs. All start
    // at 0, which gives a new stack two empty spans.
    AddProperty("LocalStart", FbxTimeDT, 0.0);
    AddProperty("LocalStop", FbxTimeDT, 0.0);
    AddProperty("ReferenceStart", FbxTimeDT, 0.0);
    AddProperty("ReferenceStop", FbxTimeDT, 0.0);
}

FbxTimeSpan FbxAnimStack::GetLocalTimeSpan() const
{
    return FbxTimeSpan(FindProperty("LocalStart").Get<FbxTime>(), FindProperty("LocalStop").Get<FbxTime>());
}

void FbxAnimStack::SetLocalTimeSpan(const FbxTimeSpan &span)
{
    FindProperty("LocalStart").Set(span.GetStart());
    FindProperty("LocalStop").Set(span.GetStop());
}

FbxTimeSpan FbxAnimStack::GetReferenceTimeSpan() const
{
    return FbxTimeSpan(FindProperty("ReferenceStart").Get<FbxTime>(), FindProperty("ReferenceStop").Get<FbxTime>());
}

void FbxAnimStack::SetReferenceTimeSpan(const FbxTimeSpan &span)
{
    FindProperty("ReferenceStart").Set(span.GetStart());
    FindProperty("ReferenceStop").Set(span.GetStop());
}

FbxAnimLayer::FbxAnimLayer()
{
    // BakeLayers reads Weight, Mute and BlendMode back by these names.
    AddProperty("Weight", FbxDoubleDT, 100.0, 0, 0, 0, FbxPropertyFlags::eAnimatable);
    AddProperty("Mute", FbxBoolDT, 0.0);
    AddProperty("Solo", FbxBoolDT, 0.0);
    AddProperty("Lock", FbxBoolDT, 0.0);
    AddProperty("Color", FbxColor3DT, 0.8, 0.8, 0.8);
    // Enum defaults go through AddProperty as doubles, hence the casts.
    AddProperty("BlendMode", FbxEnumDT, static_cast<double>(eBlendAdditive));
    AddProperty("RotationAccumulationMode", FbxEnumDT, static_cast<double>(eRotationByLayer));
    AddProperty("ScaleAccumulationMode", FbxEnumDT, static_cast<double>(eScaleMultiply));
    AddProperty("BlendModeBypass", FbxULongLongDT, 0.0);
}

namespace {
// Only the two-character prefix is tested, so a node's other properties are skipped and the
// channel's own name starts at offset 2.
bool isChannel(const FbxProperty &p) { return std::strncmp(p.GetName(), "d|", 2) == 0; }
} // namespace

unsigned FbxAnimCurveNode::GetChannelsCount() const
{
    unsigned n = 0;
    for (FbxProperty p = GetFirstProperty(); p.IsValid(); p = GetNextProperty(p))
        n += isChannel(p);
    return n;
}

FbxProperty FbxAnimCurveNode::GetChannel(unsigned channel) const
{
    // The countdown runs only for properties that pass isChannel. With d|X, d|Y, d|Z and channel 2
    // it goes 2, 1, 0 and returns d|Z.
    for (FbxProperty p = GetFirstProperty(); p.IsValid(); p = GetNextProperty(p))
        if (isChannel(p) && channel-- == 0)
            return p;
    return {};
}

const char *FbxAnimCurveNode::GetChannelName(int channel) const
{
    // A negative number turns into a huge unsigned one, matches no channel and ends as the empty
    // string.
    const FbxProperty p = GetChannel(static_cast<unsigned>(channel));
    return p.IsValid() ? p.GetName() + 2 : "";
}

int FbxAnimCurveNode::GetChannelIndex(const char *name) const
{
    if (!name)
        return -1;
    // Counts channels, not properties, so the result can be passed straight to GetChannel.
    int index = 0;
    for (FbxProperty p = GetFirstProperty(); p.IsValid(); p = GetNextProperty(p))
        if (isChannel(p)) {
            if (std::strcmp(p.GetName() + 2, name) == 0)
                return index;
            ++index;
        }
    return -1;
}

bool FbxAnimCurveNode::AddChannel(const char *name, double value)
{
    // The null test must come first: GetChannelIndex also answers -1 for null, which would pass
    // here as a new name. Duplicates are refused because a lookup by name stops at the first
    // match.
    if (!name || GetChannelIndex(name) >= 0)
        return false;
    const std::string full = std::string("d|") + name;
    FbxProperty p = FbxProperty::Create(this, FbxDoubleDT, full.c_str());
    p.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
    return p.Set(value);
}

double FbxAnimCurveNode::GetChannelValue(unsigned channel, double fallback) const
{
    const FbxProperty p = GetChannel(channel);
    return p.IsValid() ? p.Get<double>() : fallback;
}

int FbxAnimCurveNode::GetCurveCount(unsigned channel) const { return GetChannel(channel).GetSrcObjectCount<FbxAnimCurve>(); }

FbxAnimCurve *FbxAnimCurveNode::GetCurve(unsigned channel, unsigned index) const
{
    return GetChannel(channel).GetSrcObject<FbxAnimCurve>(static_cast<int>(index));
}

bool FbxAnimCurveNode::ConnectToChannel(FbxAnimCurve *curve, unsigned channel)
{
    FbxProperty p = GetChannel(channel);
    return curve && p.IsValid() && p.ConnectSrcObject(curve);
}

bool FbxAnimCurveNode::ConnectToChannel(FbxAnimCurve *curve, const char *channel)
{
    const int index = GetChannelIndex(channel);
    // The -1 of an unknown name has to be caught before the cast to unsigned.
    return index >= 0 && ConnectToChannel(curve, static_cast<unsigned>(index));
}

FbxAnimCurve *FbxAnimCurveNode::CreateCurve(const char *nodeName, unsigned channel)
{
    // Checked before anything is created, so a bad channel number leaves no unconnected curve
    // behind.
    if (channel >= GetChannelsCount())
        return nullptr;
    // The curve is created in the node's scene when there is one, otherwise directly under the
    // manager.
    FbxAnimCurve *curve = GetScene() ? FbxAnimCurve::Create(GetScene(), nodeName) : FbxAnimCurve::Create(GetFbxManager(), nodeName);
    ConnectToChannel(curve, channel);
    return curve;
}

FbxAnimCurveNode *FbxAnimCurveNode::CreateTypedCurveNode(FbxProperty &property, FbxAnimLayer *layer)
{
    FbxObject *owner = property.GetFbxObject();
    if (!owner || !layer)
        return nullptr;
    FbxAnimCurveNode *node = owner->GetScene() ? Create(owner->GetScene(), property.GetName())
                                               : Create(owner->GetFbxManager(), property.GetName());
    const FbxDataType type = property.GetPropertyDataType();
    const int n = type.GetComponentCount();
    // A single value gets one channel named after the property, so "Visibility" becomes
    // "d|Visibility". Wider types use X, Y, Z, W and stop at four channels; a type with no
    // components yields a node without channels.
    if (n == 1) {
        node->AddChannel(property.GetName(), property.Get<double>());
    } else {
        static constexpr const char *kAxes[] = {"X", "Y", "Z", "W"};
        const FbxDouble4 v = property.Get<FbxDouble4>();
        for (int i = 0; i < n && i < 4; ++i)
            node->AddChannel(kAxes[i], v[i]);
    }
    // Both links matter to BakeLayers, which finds nodes as layer members and then follows each
    // one to its destination properties.
    layer->AddMember(node);
    property.ConnectSrcObject(node);
    return node;
}

} // namespace fbx
