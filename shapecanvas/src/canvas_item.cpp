/*
 * Provides the canvas item and links each item to the canvas in its channel. The package declares
 * the channel and spawns an instance per attached item; the instance keeps its item and, on either
 * of two notices, looks up the canvas and hands it that item. ItemCanvas does the lookup from item
 * to scene, channel index, channel access and value, and stops at the first piece that is missing.
 */
#include "canvas_item.hpp"

#include "canvas.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/this_module.hpp>

namespace VectorTools::Item {
namespace {

// The null row ends the table: RowCount stops there and gives 2, so DescribeTag accepts indexes 0
// and 1 and refuses 2.
const ZrTagDescRecord kItemTags[] = {
    {"super", "locator", nullptr},
    {"vectorCanvas.channel", kCanvasChannel, nullptr},
    {nullptr, nullptr, nullptr},
};

uint32_t RowCount()
{
    uint32_t count = 0;
    while (kItemTags[count].type)
        ++count;
    return count;
}

// The instance factory, only when it makes instances of this very class.
CZrGenericPolymorph *InstanceFactory()
{
    return dynamic_cast<CZrPolymorph<Instance> *>(FindNamedPolymorph(kInstanceFactory));
}

// A template because read and write access are separate wrapper types with the same ValueObject
// call.
template <class Access>
bool ValueFrom(const Access &access, const CZrUser_Item &item, int32_t channel, CZrUser_VectorCanvas &canvas)
{
    void *value = nullptr;
    if (ZR_FAILED(access.ValueObject(item.RawPointer(), channel, &value)) || !value)
        return false;
    return canvas.TakeFrom(value);
}

} // namespace

// The result is cleared first, so a caller who reuses a wrapper does not keep the canvas of
// another item after an early false.
bool ItemCanvas(const CZrUser_Item &item, const char *action, bool write, CZrUser_VectorCanvas &canvas)
{
    canvas.Clear();
    if (!item.IsSet())
        return false;
    void *rawScene = nullptr;
    CZrUser_Scene scene;
    if (ZR_FAILED(item.Context(&rawScene)) || !scene.TakeFrom(rawScene))
        return false;
    // Starting at -1 also refuses a lookup that succeeds without setting an index.
    int32_t channel = -1;
    if (ZR_FAILED(item.ChannelLookup(kCanvasChannel, &channel)) || channel < 0)
        return false;
    if (write) {
        CZrUser_ChannelWrite access;
        return scene.GetChannels(access, action, 0.0) && ValueFrom(access, item, channel, canvas);
    }
    CZrUser_ChannelRead access;
    return scene.GetChannels(access, action, 0.0) && ValueFrom(access, item, channel, canvas);
}

ZrResult Instance::Initialize(void *item, void *)
{
    return m_item.SetFrom(item) ? ZR_OK : ZR_E_FAILED;
}

ZrResult Instance::Notice8(void *, uint32_t)
{
    LinkCanvas();
    return ZR_OK;
}

ZrResult Instance::Notice10(void *, void *, void *)
{
    LinkCanvas();
    return ZR_OK;
}

// SetItem changes the canvas, so the value is fetched with write access. CanvasFromObject gives
// null for a value that is not this module's canvas, which is then left alone.
void Instance::LinkCanvas()
{
    CZrUser_VectorCanvas value;
    if (!ItemCanvas(m_item, "setup", true, value))
        return;
    if (Data::Canvas *canvas = Data::CanvasFromObject(value.RawPointer()))
        canvas->SetItem(m_item);
}

// The factory is looked up once, here. A package built before Initialize has registered
// kInstanceFactory keeps a null pointer and cannot attach instances.
Package::Package() : m_instances(InstanceFactory()) {}

ZrResult Package::SetupChannels(void *addChannel)
{
    CZrUser_AddChannel channels;
    if (!channels.SetFrom(addChannel))
        return ZR_OK;
    channels.NewChannel(kCanvasChannel, "+shapecanvas.canvas");
    channels.SetStorage("+shapecanvas.canvas");
    return ZR_OK;
}

ZrResult Package::Attach(void **outInstance)
{
    if (!outInstance)
        return ZR_E_FAILED;
    // A missing factory and a failed spawn both end in the throw below, with the out pointer
    // untouched.
    InterfaceObject *made = m_instances ? m_instances->Spawn(nullptr) : nullptr;
    if (!made)
        throw ZrResult(ZR_E_FAILED);
    *outInstance = made;
    return ZR_OK;
}

// The question is passed to the instance factory, so the answer concerns the instances and not the
// package itself.
ZrResult Package::TestInterface(const ZrGuid *iid)
{
    return m_instances && m_instances->TestInterface(iid) ? ZR_YES : ZR_NO;
}

uint32_t Package::TagCount()
{
    return RowCount();
}

ZrResult Package::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    if (index >= RowCount())
        return ZR_E_OUTOFRANGE;
    if (!out)
        return ZR_E_FAILED;
    *out = kItemTags[index];
    return ZR_OK;
}

void Initialize()
{
    AddServer(kItemServer, MakeServerPolymorph<Package, CZrImpl_Package, CZrImpl_TagDescription>());
    auto instances = std::make_unique<CZrPolymorph<Instance>>();
    instances->AddFace<CZrImpl_PackageInstance>();
    AddNamedPolymorph(kInstanceFactory, instances.release());
}

void Cleanup() {}

} // namespace VectorTools::Item
