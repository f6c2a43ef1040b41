/*
 * Serves a module's channel reads and writes on items, for one action and time. A call comes in
 * through the read or write face, which resolves the item pointer, has ChannelsObject check the
 * index and then asks the one ChannelAccess both faces share. Value objects and envelopes take a
 * common path in ChannelsObject, which wraps them in interfaces. A bad item face or index raises
 * through scene::fail instead of coming back as a return value. World matrices are kept between
 * calls only while the access is not writable.
 */
#include "faces/channel_objects.hpp"

#include <vector>

#include "faces/envelope_object.hpp"
#include "faces/mesh_object.hpp"
#include <orvo/module_items.hpp>

#include <orvo/host_adapter.hpp>

#include <cstring>

ORVO_HOST_TABLE(IZrChannelRead)
ORVO_HOST_TABLE(IZrChannelWrite)

namespace orvo {
namespace {

// The addresses of these two tables also identify the faces: ownerOf compares against them to
// recognise its own pointers.
constexpr vt_IZrChannelRead kReadTable = hostTable_IZrChannelRead<ChannelReadFace>();
constexpr vt_IZrChannelWrite kWriteTable = hostTable_IZrChannelWrite<ChannelWriteFace>();

} // namespace

scene::Action actionNamed(const char *name)
{
    if (!name)
        return scene::Action::Evaluated;
    if (std::strcmp(name, "setup") == 0)
        return scene::Action::Setup;
    if (std::strcmp(name, "edit") == 0)
        return scene::Action::Edit;
    // No value follows, so this relies on scene::fail not returning. The match is exact: "Setup"
    // with a capital ends here.
    scene::fail(ZR_E_INVALID);
}

// access_ is made from the member faces_, since the parameter has been moved from by then. This
// needs faces_ declared before access_ in the class.
ChannelsObject::ChannelsObject(std::shared_ptr<SceneFaces> faces, scene::Action action, double time)
    : faces_(std::move(faces)), access_(faces_->scene().channels(action, time))
{
    addFace(IID_IZrChannelRead, readFace_, &kReadTable, &readImpl_);
    // Without write access the face is not added at all, so the write methods need no check of
    // their own.
    if (access_.writable())
        addFace(IID_IZrChannelWrite, writeFace_, &kWriteTable, &writeImpl_);
}

ChannelsObject &ChannelsObject::ownerOf(void *iface)
{
    HostObject *owner = nullptr;
    // The table test must come before the cast below: only ChannelsObject installs these two
    // tables, and that is what makes the static_cast valid.
    if (HostObject::implIfTable<ChannelReadFace>(iface, &kReadTable) ||
        HostObject::implIfTable<ChannelWriteFace>(iface, &kWriteTable))
        owner = HostObject::fromInterface(iface);
    if (!owner)
        scene::fail(ZR_E_INVALID);
    return *static_cast<ChannelsObject *>(owner);
}

const scene::ChannelAccess &ChannelsObject::accessOf(void *iface) { return ownerOf(iface).access(); }

scene::Matrix4 ChannelsObject::worldMatrix(const scene::Item &locator)
{
    const scene::Scene &scene = access_.scene();
    // Values can change between calls on a writable access, so nothing is taken from or put into
    // worlds_ here.
    if (access_.writable())
        return scene.worldMatrix(locator, access_);
    // The locator and its locator ancestors up to the first one known, walked as a loop:
    // hierarchies may be deeper than the call stack.
    std::vector<const scene::Item *> chain;
    scene::Matrix4 world = scene::Matrix4::identity();
    for (const scene::Item *up = &locator; up; up = up->parent()) {
        // Ancestors that are not locators add no transform and are stepped over. The starting item
        // itself is not tested.
        if (up != &locator && !scene.isA(*up, "locator"))
            continue;
        // A known world already includes everything above it, so the walk can stop. If the locator
        // itself is known, chain stays empty and its world is returned as is.
        if (const auto found = worlds_.find(up); found != worlds_.end()) {
            world = found->second;
            break;
        }
        chain.push_back(up);
    }
    // Runs from the outermost ancestor inwards. For C under B under A with nothing known, chain is
    // C, B, A and the loop stores A, then B * A, then C * B * A. A later child D of B finds B's
    // world and multiplies once.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        world = scene.localMatrix(**it, access_) * world;
        worlds_.emplace(*it, world);
    }
    return world;
}

std::uint32_t ChannelsObject::channel(const scene::Item &item, int32_t channel) const
{
    // With 3 channels, 0 to 2 pass while -1 and 3 raise.
    if (channel < 0 || static_cast<std::uint32_t>(channel) >= item.channelCount())
        scene::fail(ZR_E_OUTOFRANGE);
    return static_cast<std::uint32_t>(channel);
}

ZrResult ChannelsObject::valueObject(void *itemIface, int32_t index, void **outValue)
{
    // Cleared first, so that a failure further down leaves the module with null instead of a stale
    // pointer.
    outArg(outValue) = nullptr;
    scene::Item &it = item(itemIface);
    // For the evaluated state the layer, if there is one, is asked first. A null answer from it is
    // no error and falls through to the channel's own object.
    if (access_.action() == scene::Action::Evaluated)
        if (const scene::EvaluatedLayer *layer = faces_->scene().evaluatedLayer())
            if ((*outValue = layer->objectValue(it, channel(it, index), access_.time())))
                return ZR_OK;
    scene::ValueObject &value = access_.object(it, channel(it, index));
    if (auto *mesh = dynamic_cast<scene::Mesh *>(&value)) {
        // The evaluated state hands out a filter that makes the mesh on request.
        *outValue = access_.writable() ? faces_->meshInterface(*mesh)
                                       : (new MeshFilterObject(faces_, *mesh))->primaryInterface();
        return ZR_OK;
    }
    if (auto *group = dynamic_cast<scene::TriangleGroup *>(&value)) {
        *outValue = faces_->triangleGroupInterface(*group);
        return ZR_OK;
    }
    if (auto *module = dynamic_cast<ModuleValue *>(&value)) {
        *outValue = module->interface();
        // The extra reference belongs to the caller, like the one that comes with a newly made
        // object.
        ZrAddRef(*outValue);
        return ZR_OK;
    }
    // The value is of none of the kinds above; the out pointer is still null.
    return ZR_E_NOTFOUND;
}

ZrResult ChannelsObject::envelope(void *itemIface, int32_t index, void **outEnvelope)
{
    outArg(outEnvelope) = nullptr;
    scene::Item &it = item(itemIface);
    // Each call makes a new object, but objects made for the same envelope share its keys and
    // settings.
    scene::Envelope &env = access_.envelope(it, channel(it, index));
    *outEnvelope = (new EnvelopeObject(faces_, env))->primaryInterface();
    return ZR_OK;
}

// --- IZrChannelRead

ZrResult ChannelReadFace::Integer(void *item, int32_t channel, int32_t *out)
{
    scene::Item &it = o_.item(item);
    outArg(out) = o_.access().readInt(it, o_.channel(it, channel));
    return ZR_OK;
}

ZrResult ChannelReadFace::Double(void *item, int32_t channel, double *out)
{
    scene::Item &it = o_.item(item);
    outArg(out) = o_.access().readDouble(it, o_.channel(it, channel));
    return ZR_OK;
}

ZrResult ChannelReadFace::ValueObject(void *item, int32_t channel, void **outValue)
{
    return o_.valueObject(item, channel, outValue);
}

ZrResult ChannelReadFace::String(void *item, int32_t channel, const char **outText)
{
    scene::Item &it = o_.item(item);
    outArg(outText) = o_.access().readString(it, o_.channel(it, channel));
    return ZR_OK;
}

ZrResult ChannelReadFace::Envelope(void *item, int32_t channel, void **outEnvelope)
{
    return o_.envelope(item, channel, outEnvelope);
}

int32_t ChannelReadFace::IsAnimated(void *item, int32_t channel)
{
    scene::Item &it = o_.item(item);
    // The result is the answer itself and has no room for a code, so a bad item or index raises
    // instead of reading as "not animated".
    return o_.access().isAnimated(it, o_.channel(it, channel)) ? 1 : 0;
}

int32_t ChannelReadFace::Flag(void *item, int32_t channel)
{
    scene::Item &it = o_.item(item);
    return o_.access().flag(it, o_.channel(it, channel)) ? 1 : 0;
}

// --- IZrChannelWrite

ZrResult ChannelWriteFace::ValueObject(void *item, int32_t channel, void **outValue)
{
    // This face exists only on a writable access, so a mesh channel gives the mesh itself here and
    // not a filter.
    return o_.valueObject(item, channel, outValue);
}

ZrResult ChannelWriteFace::Integer(void *item, int32_t channel, int32_t value)
{
    scene::Item &it = o_.item(item);
    o_.access().writeInt(it, o_.channel(it, channel), value);
    return ZR_OK;
}

ZrResult ChannelWriteFace::Double(void *item, int32_t channel, double value)
{
    scene::Item &it = o_.item(item);
    o_.access().writeDouble(it, o_.channel(it, channel), value);
    return ZR_OK;
}

ZrResult ChannelWriteFace::String(void *item, int32_t channel, const char *text)
{
    scene::Item &it = o_.item(item);
    // Null text is refused; to write an empty string a module passes "".
    o_.access().writeString(it, o_.channel(it, channel), textArg(text));
    return ZR_OK;
}

ZrResult ChannelWriteFace::Envelope(void *item, int32_t channel, void **outEnvelope)
{
    return o_.envelope(item, channel, outEnvelope);
}

} // namespace orvo
