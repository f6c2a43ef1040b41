/*
 * Implements the object through which a modifier node declares the channels it uses and then reads
 * and writes them. AddChannel and AddChannelName append bindings, and a binding's place in the
 * list is the index the other calls take. Reads go through the scene's evaluated channels at the
 * time last given to setTime(), while writes go to the evaluator's outputs and leave the stored
 * scene alone. Reads and writes by index pass through live(), which throws a failure code for a
 * bad index or a removed item.
 */
#include "runtime/evaluation_object.hpp"

#include "runtime/evaluator.hpp"
#include "services/text_buffer.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/scene/scene_error.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/channel.h>
#include <orvo_abi/modifier.h>
#include <orvo_abi/scene.h>
#include <orvo_abi/value.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

ORVO_HOST_TABLE(IZrEvaluation)
ORVO_HOST_TABLE(IZrAttributes)
ORVO_HOST_TABLE(IZrValueReference)

namespace orvo {
namespace {

constexpr vt_IZrEvaluation kEvaluationTable = hostTable_IZrEvaluation<HostEvaluation>();
constexpr vt_IZrAttributes kAttributesTable = hostTable_IZrAttributes<HostEvaluation>();

// An object output opened writable: what the node stores goes to the run's outputs.
class OutputReference : public HostObject {
public:
    // The evaluator and the item are held by reference, so both must outlive this object, however
    // long the node keeps it.
    OutputReference(const Evaluator &evaluator, const scene::Item &item, std::uint32_t channel)
        : evaluator_(evaluator), item_(item), channel_(channel)
    {
        static constexpr vt_IZrValueReference kTable = hostTable_IZrValueReference<OutputReference>();
        addFace(IID_IZrValueReference, face_, &kTable, this);
    }
    ZrResult SetObject(void *object)
    {
        // A second store in the same run replaces the first, and a null one leaves the output
        // empty.
        evaluator_.setObjectOutput(item_, channel_, object);
        return ZR_OK;
    }

private:
    const Evaluator &evaluator_;
    const scene::Item &item_;
    std::uint32_t channel_;
    HostFace face_;
};

} // namespace

HostEvaluation::HostEvaluation(const Evaluator &evaluator, HostScene &scene) : evaluator_(evaluator), scene_(scene)
{
    // One object answers for both interfaces: the node binds channels through the first and
    // reaches their values through the second.
    addFace(IID_IZrEvaluation, evaluationFace_, &kEvaluationTable, this);
    addFace(IID_IZrAttributes, attributesFace_, &kAttributesTable, this);
}

ZrResult HostEvaluation::bind(void *itemIface, std::uint32_t channel, int32_t mode, int32_t *outAttribute)
{
    // A binding either reads or writes. A node that needs both binds the channel twice and gets
    // two indexes, since duplicates are not turned away.
    if (!outAttribute || (mode != kModeRead && mode != kModeWrite))
        return ZR_E_INVALID;
    scene::Item &item = scene_.itemOf(itemIface);
    if (evaluator_.removed(item))
        return ZR_E_NOTFOUND;
    if (channel >= item.channelCount())
        return ZR_E_OUTOFRANGE;
    *outAttribute = static_cast<int32_t>(bindings_.size());
    // The index was taken before this append, so the first binding gets 0. Nodes hold on to these
    // numbers, so bindings must not be reordered or taken out.
    bindings_.push_back({&item, channel, mode});
    return ZR_OK;
}

ZrResult HostEvaluation::AddChannel(void *item, int32_t channel, int32_t mode, int32_t *outAttribute)
{
    // Tested before the cast, which would turn -1 into 4294967295.
    if (channel < 0)
        return ZR_E_OUTOFRANGE;
    return bind(item, static_cast<std::uint32_t>(channel), mode, outAttribute);
}

ZrResult HostEvaluation::AddChannelName(void *itemIface, const char *name, int32_t mode, int32_t *outAttribute)
{
    if (!name)
        return ZR_E_INVALID;
    std::uint32_t channel = 0;
    if (!scene_.itemOf(itemIface).findChannel(name, channel))
        return ZR_E_NOTFOUND;
    return bind(itemIface, channel, mode, outAttribute);
}

void *HostEvaluation::GetCache()
{
    return cache_;
}

ZrResult HostEvaluation::SetCache(void *cache)
{
    // Only the pointer is kept, and a cache replaced here is not freed. The one in place when the
    // evaluator drops the node goes to the modifier's FreeCache.
    cache_ = cache;
    return ZR_OK;
}

uint32_t HostEvaluation::Count()
{
    return static_cast<uint32_t>(bindings_.size());
}

const HostEvaluation::Binding &HostEvaluation::live(uint32_t index) const
{
    // fail() throws, so the code below it can rely on a valid index, and callers of live() need no
    // check of their own.
    if (index >= bindings_.size())
        scene::fail(ZR_E_OUTOFRANGE);
    const Binding &binding = bindings_[index];
    if (evaluator_.removed(*binding.item)) {
        evaluator_.report(std::string("a modifier read a channel of item '") +
                          (binding.item->name() ? binding.item->name() : binding.item->ident()) +
                          "', which is no longer in the scene");
        scene::fail(ZR_E_NOTFOUND);
    }
    return binding;
}

// A text of the bound channel's definition, which lives as long as the scene.
ZrResult HostEvaluation::channelText(uint32_t index, std::string scene::ChannelDef::*text, const char **out) const
{
    if (!out)
        return ZR_E_INVALID;
    const Binding &b = live(index);
    *out = (b.item->channel(b.channel).*text).c_str();
    return ZR_OK;
}

ZrResult HostEvaluation::Name(uint32_t index, const char **outName)
{
    return channelText(index, &scene::ChannelDef::name, outName);
}

ZrResult HostEvaluation::Lookup(const char *name, uint32_t *outIndex)
{
    if (!name || !outIndex)
        return ZR_E_INVALID;
    // The first match wins: if bindings 0 and 2 are channels of the same name on two items, the
    // answer is 0. Removed items are not looked for here; reading through the index reports them.
    for (uint32_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].item->channel(bindings_[i].channel).name == name) {
            *outIndex = i;
            return ZR_OK;
        }
    return ZR_E_NOTFOUND;
}

ZrResult HostEvaluation::TypeName(uint32_t index, const char **outName)
{
    return channelText(index, &scene::ChannelDef::valueType, outName);
}

// An output reads what this run wrote so far, else its stored value.
scene::ChannelValue HostEvaluation::read(uint32_t index) const
{
    const Binding &b = live(index);
    return scene_.model().channels(scene::Action::Evaluated, time_).read(*b.item, b.channel);
}

ZrResult HostEvaluation::write(uint32_t index, scene::ChannelValue value)
{
    const Binding &b = live(index);
    // The mode is checked here for values of all kinds but objects, which check it when they are
    // opened writable in Value().
    if (b.mode != kModeWrite)
        return ZR_E_INVALID;
    evaluator_.setOutput(*b.item, b.channel, value);
    return ZR_OK;
}

ZrResult HostEvaluation::Value(uint32_t index, void **outValue, int32_t writable)
{
    if (!outValue)
        return ZR_E_INVALID;
    *outValue = nullptr;
    const Binding &b = live(index);
    // Numbers and texts have their own calls, so only object channels are answered here.
    if (b.item->channel(b.channel).kind != scene::ValueKind::Object)
        return ZR_E_NOTIMPL;
    if (writable) {
        if (b.mode != kModeWrite)
            return ZR_E_INVALID;
        *outValue = (new OutputReference(evaluator_, *b.item, b.channel))->primaryInterface();
        return ZR_OK;
    }
    // As a module reads the evaluated state: a mesh as its filter, another node's object.
    auto **sceneFace = static_cast<vt_IZrScene **>(scene_.sceneInterface());
    void *read = nullptr;
    const ZrResult rc = (*sceneFace)->Channels(sceneFace, nullptr, time_, &read);
    if (ZR_FAILED(rc))
        return rc;
    // The interfaces handed out by the scene are adopted, so they are released on each way out.
    // The pointer r below is only good while access lives.
    const InterfaceRef access = InterfaceRef::adopt(read);
    const InterfaceRef item = InterfaceRef::adopt(scene_.itemInterface(*b.item));
    auto **r = access.as<vt_IZrChannelRead>();
    return (*r)->ValueObject(r, item.get(), static_cast<int32_t>(b.channel), outValue);
}

template <class T>
ZrResult HostEvaluation::readNumber(uint32_t index, T *out) const
{
    // The output is written only after live() and the read have succeeded, so a failed call leaves
    // the caller's number as it was.
    if (!out)
        return ZR_E_INVALID;
    const Binding &b = live(index);
    const scene::ChannelAccess access = scene_.model().channels(scene::Action::Evaluated, time_);
    if constexpr (std::is_same_v<T, int32_t>)
        *out = access.readInt(*b.item, b.channel);
    else
        *out = access.readDouble(*b.item, b.channel);
    return ZR_OK;
}

// Numbers go in as the channel keeps them: integers rounded, when they fit.
ZrResult HostEvaluation::writeNumber(uint32_t index, double value)
{
    const Binding &b = live(index);
    const scene::ValueKind kind = b.item->channel(b.channel).kind;
    if (kind == scene::ValueKind::Integer) {
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        // The test also keeps the cast below within int32_t.
        if (!(value >= -2147483648.0 && value <= 2147483647.0))
            return ZR_E_INVALID;
        // The cast cuts towards zero, so adding half away from zero rounds: 2.5 becomes 3, -2.5
        // becomes -3 and 2.4 becomes 2.
        return write(index, static_cast<int32_t>(value < 0 ? value - 0.5 : value + 0.5));
    }
    // Text and object channels take no numbers.
    if (kind != scene::ValueKind::Float)
        return ZR_E_INVALID;
    return write(index, value);
}

ZrResult HostEvaluation::GetInt(uint32_t index, int32_t *out)
{
    return readNumber(index, out);
}

ZrResult HostEvaluation::SetInt(uint32_t index, int32_t value)
{
    // A double holds every int32_t exactly, so the detour loses nothing, and an integer can also
    // be set on a float channel.
    return writeNumber(index, double(value));
}

ZrResult HostEvaluation::GetFloat(uint32_t index, double *out)
{
    return readNumber(index, out);
}

ZrResult HostEvaluation::SetFloat(uint32_t index, double value)
{
    return writeNumber(index, value);
}

ZrResult HostEvaluation::GetString(uint32_t index, char *buffer, uint32_t length)
{
    const scene::ChannelValue value = read(index);
    // A null text reads as an empty one.
    if (const auto *text = std::get_if<const char *>(&value))
        return copyToBuffer(*text ? *text : "", buffer, length);
    // A number channel can be read as text as well: integer 3 gives "3" and 0.5 gives "0.5".
    char number[32];
    if (const auto *i = std::get_if<int32_t>(&value))
        std::snprintf(number, sizeof number, "%d", *i);
    else
        std::snprintf(number, sizeof number, "%g", std::get<double>(value));
    return copyToBuffer(number, buffer, length);
}

ZrResult HostEvaluation::SetString(uint32_t index, const char *text)
{
    if (!text)
        return ZR_E_INVALID;
    const Binding &b = live(index);
    if (b.item->channel(b.channel).kind != scene::ValueKind::String)
        return ZR_E_INVALID;
    // The outputs keep only a pointer to the text, and the caller's buffer may be gone after this
    // call, so the scene's text store supplies the pointer.
    return write(index, scene_.model().texts().intern(text));
}

} // namespace orvo
