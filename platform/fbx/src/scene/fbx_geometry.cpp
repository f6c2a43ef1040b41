/*
 * Stores control points, layer elements and deformer links for geometry and shapes. The geometry
 * owns its elements in one list, and layers only point at them, so an element can be found by type
 * and number or through its layer slot. New elements reach both places through Place, which
 * creates layers as needed. Deformers are not owned here but are connected source objects, listed
 * by asking the connections.
 */
#include <fbx/scene/fbx_geometry.hpp>

#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_shape.hpp>

#include <cstring>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxGeometryBase, FbxNodeAttribute)
FBX_OBJECT_CLASS_IMPL(FbxGeometry, FbxGeometryBase)
FBX_OBJECT_CLASS_IMPL(FbxShape, FbxGeometryBase)

void FbxGeometryBase::InitControlPoints(int count)
{
    // Replaces all existing points with zeros; a negative count empties the list.
    mControlPoints.assign(count > 0 ? static_cast<std::size_t>(count) : 0, FbxVector4(0, 0, 0, 0));
}

FbxVector4 FbxGeometryBase::GetControlPointAt(int index) const
{
    return index >= 0 && index < GetControlPointsCount() ? mControlPoints[index] : FbxVector4(0, 0, 0, 0);
}

void FbxGeometryBase::SetControlPointAt(const FbxVector4 &point, int index)
{
    if (index < 0)
        return;
    // Writing past the end grows the list: index 9 on four points makes ten, with 4 to 8 set to
    // zero.
    if (index >= GetControlPointsCount())
        mControlPoints.resize(static_cast<std::size_t>(index) + 1, FbxVector4(0, 0, 0, 0));
    mControlPoints[index] = point;
}

FbxLayer *FbxGeometryBase::GetLayer(int index) const
{
    return index >= 0 && index < GetLayerCount() ? mLayers[index].get() : nullptr;
}

int FbxGeometryBase::CreateLayer()
{
    // Layers are held by pointer, so a FbxLayer pointer handed out earlier survives growth of this
    // vector.
    mLayers.push_back(std::make_unique<FbxLayer>());
    return GetLayerCount() - 1;
}

int FbxGeometryBase::GetElementCount(FbxLayerElement::EType type) const
{
    int n = 0;
    for (const auto &e : mElements)
        n += e->GetType() == type;
    return n;
}

FbxLayerElement *FbxGeometryBase::GetElement(FbxLayerElement::EType type, int index) const
{
    if (index < 0)
        return nullptr;
    // The index counts down only on elements of the wanted type, so it is a position within that
    // type and not in mElements.
    for (const auto &e : mElements)
        if (e->GetType() == type && index-- == 0)
            return e.get();
    return nullptr;
}

FbxLayerElementUV *FbxGeometryBase::GetElementUV(const char *name) const
{
    // The first match wins, and a null name matches nothing.
    for (const auto &e : mElements)
        if (e->GetType() == FbxLayerElement::eUV && name && std::strcmp(e->GetName(), name) == 0)
            return static_cast<FbxLayerElementUV *>(e.get());
    return nullptr;
}

FbxLayerElementUV *FbxGeometryBase::CreateElementUV(const char *name, FbxLayerElement::EType channel)
{
    auto *uv = Add(std::make_unique<FbxLayerElementUV>(channel));
    uv->SetName(name);
    return uv;
}

FbxLayerElementCrease *FbxGeometryBase::CreateElementVertexCrease()
{
    // Vertex and edge creases share one class; the type passed here tells them apart.
    return Add(std::make_unique<FbxLayerElementCrease>(FbxLayerElement::eVertexCrease));
}

FbxLayerElementCrease *FbxGeometryBase::CreateElementEdgeCrease()
{
    return Add(std::make_unique<FbxLayerElementCrease>(FbxLayerElement::eEdgeCrease));
}

FbxLayerElement::EType FbxGeometryBase::Slot(const FbxLayerElement &element)
{
    // UV sets are filed under their texture channel, so sets for different channels can share a
    // layer.
    if (element.GetType() == FbxLayerElement::eUV)
        return static_cast<const FbxLayerElementUV &>(element).GetTextureChannel();
    return element.GetType();
}

void FbxGeometryBase::Place(std::unique_ptr<FbxLayerElement> element, int layerIndex)
{
    const FbxLayerElement::EType slot = Slot(*element);
    // A negative index means the first layer with this slot free. If layers 0 and 1 both have
    // normals, a third set gets index 2, and the next loop creates that layer.
    if (layerIndex < 0) {
        layerIndex = 0;
        while (layerIndex < GetLayerCount() && mLayers[layerIndex]->GetLayerElementOfType(slot))
            ++layerIndex;
    }
    while (layerIndex >= GetLayerCount())
        CreateLayer();
    // The raw pointer has to be taken before the move empties element. With an explicit index this
    // replaces the slot's pointer, but the earlier element stays in mElements.
    mLayers[layerIndex]->SetLayerElementOfType(element.get(), slot);
    mElements.push_back(std::move(element));
}

int FbxGeometry::AddDeformer(FbxDeformer *deformer)
{
    if (!deformer)
        return -1;
    // The position is looked up afterwards, so the return value also tells whether the deformer is
    // really connected.
    ConnectSrcObject(deformer);
    for (int i = 0; i < GetDeformerCount(); ++i)
        if (GetDeformer(i) == deformer)
            return i;
    return -1;
}

int FbxGeometry::GetDeformerCount(FbxDeformer::EDeformerType type) const
{
    int n = 0;
    for (int i = 0; i < GetDeformerCount(); ++i)
        n += GetDeformer(i)->GetDeformerType() == type;
    return n;
}

FbxDeformer *FbxGeometry::GetDeformer(int index, FbxStatus *) const { return GetSrcObject<FbxDeformer>(index); }

FbxDeformer *FbxGeometry::GetDeformer(int index, FbxDeformer::EDeformerType type, FbxStatus *) const
{
    if (index < 0)
        return nullptr;
    for (int i = 0; i < GetDeformerCount(); ++i) {
        FbxDeformer *d = GetDeformer(i);
        // As in GetElement, the index counts only deformers of the requested type.
        if (d->GetDeformerType() == type && index-- == 0)
            return d;
    }
    return nullptr;
}

FbxGeometry *FbxShape::GetBaseGeometry() const
{
    // Climbs from shape to channel to blend shape to geometry and gives null as soon as one link
    // is absent.
    const FbxBlendShapeChannel *channel = GetBlendShapeChannel();
    const FbxBlendShape *blend = channel ? channel->GetBlendShapeDeformer() : nullptr;
    return blend ? blend->GetGeometry() : nullptr;
}

} // namespace fbx
