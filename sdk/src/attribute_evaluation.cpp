// What a description does for a modifier: the channels it declares on the host's evaluation
// and channel modifier set-up, the values it reads back into the user structure, the linked
// channels of the channel value service, and the ordering of two structures.
#include "attribute_members.hpp"

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/global_cache.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Attr = pv_AttributeDesc::Attr;

std::string ComponentName(const Attr &r, int32_t i)
{
    // For a record named size with letters XY, component 1 is size.Y. vectorText is indexed
    // directly, so it must be non-null and i must lie below vectorLength.
    return r.name + '.' + r.vectorText[i];
}

int32_t LookupChannel(CZrUser_Item &item, const std::string &name)
{
    int32_t index = -1;
    // An unset item and a failed lookup both give -1, which stands for no such channel.
    if (!item.IsSet() || ZR_FAILED(item.ChannelLookup(name.c_str(), &index)))
        return -1;
    return index;
}

// A text attribute, read into a buffer that doubles while the host says it is short.
std::string ReadText(CZrUser_Attributes &attributes, uint32_t index)
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ZrResult rc = attributes.GetString(index, buffer.data(), static_cast<uint32_t>(buffer.size()));
        // Sizes go 1024, 2048, 4096 and so on until the host returns some other code. A failure
        // other than a short buffer yields an empty string.
        if (rc == ZR_E_SHORTBUFFER) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return ZR_SUCCEEDED(rc) ? std::string(buffer.data()) : std::string();
    }
}

void StoreObject(void *structure, const Attr &r, void *object)
{
    auto &wrapper = Member<CZrLocalizedObject>(structure, r.memberOffset);
    // A missing or refused object clears the wrapper, so no object from an earlier read lingers in
    // the structure.
    if (!object || !wrapper.TakeFrom(object))
        wrapper.Clear();
}

} // namespace

// Declares one host channel per component and notes where each record's run begins, so that
// ReadEvalValues can find it as base plus evalOffset. A scalar, a three-letter vector and another
// scalar get offsets 0, 1 and 4; if the host gives the first channel index 7, they are read back
// at 7, 8 to 10, and 11. This relies on the host handing out consecutive indices, as just the
// first one is returned.
int32_t CZrAttributeDesc::AddEvalChannels(CZrUser_Evaluation &evaluation, void *item)
{
    int32_t running = 0;
    int32_t first = 0;
    for (Attr *r = m_pv->first; r; r = r->next) {
        if (!r->isEval)
            continue;
        r->evalOffset = running;
        const int32_t components = r->vectorText ? r->vectorLength : 1;
        for (int32_t i = 0; i < components; ++i) {
            const std::string name = r->vectorText ? ComponentName(*r, i) : r->name;
            int32_t index = 0;
            ThrowIfFailed(evaluation.AddChannelName(item, name.c_str(), r->evalFlags, &index));
            // Holds for the very first channel, as running stays 0 until a record with components
            // is finished. With no eval record the result stays 0.
            if (running == 0 && i == 0)
                first = index;
        }
        running += components;
    }
    return first;
}

int32_t CZrAttributeDesc::AddEvalChannels(void *evaluation, void *item)
{
    CZrUser_Evaluation wrapper(evaluation);
    // A missing evaluation throws, whereas the raw overload of ReadEvalValues returns quietly when
    // its attributes are missing.
    ThrowIfFalse(wrapper.IsSet(), ZR_E_FAILED);
    return AddEvalChannels(wrapper, item);
}

// base is what AddEvalChannels returned for this description; that call must come first, as it
// also sets the evalOffset values used here.
void CZrAttributeDesc::ReadEvalValues(CZrUser_Attributes &attributes, int32_t base, void *structure) const
{
    constexpr int32_t kRead = 1;
    for (const Attr *r = m_pv->first; r; r = r->next) {
        // Records without the read bit leave their members untouched.
        if (!r->isEval || !(r->evalFlags & kRead))
            continue;
        const uint32_t index = static_cast<uint32_t>(base + r->evalOffset);
        switch (r->memberKind) {
        case ZrMemberKind::Int: {
            int32_t v = 0;
            // A failed read counts as 0 and is still clamped, so with a clamping minimum of 1 the
            // member becomes 1. The record's default value is not used.
            if (ZR_FAILED(attributes.GetInt(index, &v)))
                v = 0;
            Member<int32_t>(structure, r->memberOffset) = Clamp(*r, v);
            break;
        }
        case ZrMemberKind::Bool: {
            int32_t v = 0;
            Member<bool>(structure, r->memberOffset) = ZR_SUCCEEDED(attributes.GetInt(index, &v)) && v != 0;
            break;
        }
        case ZrMemberKind::Float: {
            double v = 0.0;
            if (ZR_FAILED(attributes.GetFloat(index, &v)))
                v = 0.0;
            Member<double>(structure, r->memberOffset) = Clamp(*r, v);
            break;
        }
        case ZrMemberKind::String:
            Member<std::string>(structure, r->memberOffset) = ReadText(attributes, index);
            break;
        case ZrMemberKind::Vector:
            // Components lie side by side as doubles in the structure and at consecutive indices
            // on the host, and all share the record's one pair of limits.
            for (int32_t i = 0; i < r->vectorLength; ++i) {
                double v = 0.0;
                if (ZR_FAILED(attributes.GetFloat(index + static_cast<uint32_t>(i), &v)))
                    v = 0.0;
                (&Member<double>(structure, r->memberOffset))[i] = Clamp(*r, v);
            }
            break;
        case ZrMemberKind::Object: {
            void *object = nullptr;
            if (ZR_FAILED(attributes.Value(index, &object, 0)))
                object = nullptr;
            StoreObject(structure, *r, object);
            break;
        }
        case ZrMemberKind::None:
            break;
        }
    }
}

void CZrAttributeDesc::ReadEvalValues(void *attributes, int32_t base, void *structure) const
{
    CZrUser_Attributes wrapper(attributes);
    if (wrapper.IsSet())
        ReadEvalValues(wrapper, base, structure);
}

void CZrAttributeDesc::ReadChannels(CZrUser_ChannelRead &read, CZrUser_Item &item, void *structure) const
{
    void *raw = item.RawPointer();
    for (const Attr *r = m_pv->first; r; r = r->next) {
        if (!r->isChannel)
            continue;
        switch (r->memberKind) {
        case ZrMemberKind::Int:
        case ZrMemberKind::Bool: {
            int32_t v = 0;
            const int32_t channel = LookupChannel(item, r->name);
            // A channel the item lacks leaves v at 0, which then goes through the same clamp as a
            // value that was read.
            if (channel >= 0)
                read.Integer(raw, channel, &v);
            if (r->memberKind == ZrMemberKind::Int)
                Member<int32_t>(structure, r->memberOffset) = Clamp(*r, v);
            else
                Member<bool>(structure, r->memberOffset) = v != 0;
            break;
        }
        case ZrMemberKind::Float: {
            double v = 0.0;
            const int32_t channel = LookupChannel(item, r->name);
            if (channel >= 0)
                read.Double(raw, channel, &v);
            Member<double>(structure, r->memberOffset) = Clamp(*r, v);
            break;
        }
        case ZrMemberKind::String: {
            const char *text = nullptr;
            const int32_t channel = LookupChannel(item, r->name);
            // Assigning a null pointer to a std::string is undefined, so a successful read that
            // yields null also falls back to the empty string.
            if (channel < 0 || ZR_FAILED(read.String(raw, channel, &text)) || !text)
                text = "";
            Member<std::string>(structure, r->memberOffset) = text;
            break;
        }
        case ZrMemberKind::Vector: {
            // Just the first component is looked up by name and the others are taken to follow it,
            // so a first index of 4 reads 4, 5 and 6 for three letters. The length test keeps
            // ComponentName off a null vectorText.
            const int32_t first = r->vectorLength > 0 ? LookupChannel(item, ComponentName(*r, 0)) : -1;
            for (int32_t i = 0; i < r->vectorLength; ++i) {
                double v = 0.0;
                if (first >= 0)
                    read.Double(raw, first + i, &v);
                (&Member<double>(structure, r->memberOffset))[i] = Clamp(*r, v);
            }
            break;
        }
        case ZrMemberKind::Object: {
            void *object = nullptr;
            if (ZR_FAILED(read.ValueObject(raw, LookupChannel(item, r->name), &object)))
                object = nullptr;
            StoreObject(structure, *r, object);
            break;
        }
        case ZrMemberKind::None:
            break;
        }
    }
}

void CZrAttributeDesc::ReadChannels(void *read, void *item, void *structure) const
{
    CZrUser_ChannelRead readWrapper(read);
    CZrUser_Item itemWrapper(item);
    // An unset item is let through: LookupChannel then answers -1, and number and text members get
    // their fallback values. An unset reader leaves the structure as it was.
    if (readWrapper.IsSet())
        ReadChannels(readWrapper, itemWrapper, structure);
}

ZrResult CZrAttributeDesc::AddModChannels(void *setup) const
{
    CZrUser_ChannelModSetup wrapper(setup);
    ThrowIfFalse(wrapper.IsSet(), ZR_E_FAILED);
    for (const Attr *r = m_pv->first; r; r = r->next) {
        if (!r->isModChannel)
            continue;
        const uint32_t flags = static_cast<uint32_t>(r->modFlags);
        // Apart from Time, the choice depends on vectorText and not on modMode, so a Whole record
        // with letters still declares each component here, although BindModChannels asks for it by
        // its plain name.
        if (r->modMode == ZrModMode::Time)
            ThrowIfFailed(wrapper.AddTime());
        else if (r->vectorText)
            for (int32_t i = 0; i < r->vectorLength; ++i)
                ThrowIfFailed(wrapper.AddChannel(ComponentName(*r, i).c_str(), flags));
        else
            ThrowIfFailed(wrapper.AddChannel(r->name.c_str(), flags));
    }
    return ZR_OK;
}

// Fills the wrappers in the structure with access objects for the same records that AddModChannels
// declares. The first failure throws, and members bound before it stay bound.
void CZrAttributeDesc::BindModChannels(void *setup, void *structure) const
{
    constexpr int32_t kWrite = 2;
    CZrUser_ChannelModSetup wrapper(setup);
    ThrowIfFalse(wrapper.IsSet(), ZR_E_FAILED);
    auto bind = [&](CZrLocalizedObject &member, auto access) {
        // Cleared first, so a failed access leaves an empty wrapper and not one from an earlier
        // binding.
        member.Clear();
        void *object = nullptr;
        if (ZR_FAILED(access(&object)))
            object = nullptr;
        ThrowIfFalse(object && member.TakeFrom(object), ZR_E_FAILED);
    };
    for (const Attr *r = m_pv->first; r; r = r->next) {
        if (!r->isModChannel)
            continue;
        const bool writes = (r->modFlags & kWrite) != 0;
        auto channel = [&](const std::string &name) {
            // The name is copied into the accessor, while writes and wrapper are captured by
            // reference; that holds because bind calls the accessor at once, within the same loop
            // pass.
            return [&, name](void **out) {
                return writes ? wrapper.WriteAccess(name.c_str(), out) : wrapper.ReadAccess(name.c_str(), out);
            };
        };
        auto &member = Member<CZrLocalizedObject>(structure, r->memberOffset);
        switch (r->modMode) {
        case ZrModMode::Time:
            bind(member, [&](void **out) { return wrapper.TimeAccess(out); });
            break;
        // Setup records bypass the choice between read and write access.
        case ZrModMode::Setup:
            bind(member, [&](void **out) { return wrapper.SetupAccess(r->name.c_str(), out); });
            break;
        case ZrModMode::Whole:
            bind(member, channel(r->name));
            break;
        case ZrModMode::PerComponent:
            if (!r->vectorText) {
                bind(member, channel(r->name));
                break;
            }
            // One wrapper per component, of the member's own class, one after another.
            for (int32_t i = 0; i < r->vectorLength; ++i) {
                // The step is the size of CZrUser_Value, so the member must be an array of
                // wrappers of exactly that size; component 2 lies two such sizes past the first.
                auto *next = reinterpret_cast<CZrLocalizedObject *>(
                    reinterpret_cast<char *>(&member) + static_cast<size_t>(i) * sizeof(CZrUser_Value));
                bind(*next, channel(ComponentName(*r, i)));
            }
            break;
        }
    }
}

namespace {

vt_IZrChannelValueService **ValueService(void *held)
{
    // The interface pointer points at a pointer to its function table, hence the double
    // indirection and the service passed as its own first argument.
    return static_cast<vt_IZrChannelValueService **>(held);
}

} // namespace

ZrResult CZrAttributeDesc::LinkChannels(void *first, void *item, void *second)
{
    // Tried again here because the constructor may have found nothing. ApplyLinkedValues does not
    // retry, so it depends on the pointer stored by now.
    if (!m_pv->service)
        m_pv->service = GetGlobal(&IID_IZrChannelValueService);
    auto **service = ValueService(m_pv->service);
    CZrUser_Item wrapper(item);
    for (Attr *r = m_pv->first; r; r = r->next) {
        if (!r->isLinked)
            continue;
        const int32_t components = r->vectorText ? r->vectorLength : 1;
        // Stored even without a service, because NoneLinked uses it too. It lives in the
        // description, so a call for another item overwrites it.
        r->linkIndex = LookupChannel(wrapper, r->vectorText ? ComponentName(*r, 0) : r->name);
        if (!service)
            continue;
        // A missing channel is passed on as plain -1: adding i to it would turn component 1 into
        // channel 0, which is a valid index.
        for (int32_t i = 0; i < components; ++i)
            (*service)->Register(service, first, item, r->linkIndex == -1 ? -1 : r->linkIndex + i, second, 1);
    }
    return ZR_OK;
}

// table is indexed by item channel and holds -1 where there is no link, so it must reach past the
// highest linked channel. A record at link index 4 with three letters checks entries 4, 5 and 6.
// Records whose channel was not found are skipped, since -1 is no valid position. LinkChannels
// must have set the indices.
bool CZrAttributeDesc::NoneLinked(const int32_t *table) const
{
    for (const Attr *r = m_pv->first; r; r = r->next) {
        if (!r->isLinked || r->linkIndex == -1)
            continue;
        const int32_t components = r->vectorText ? r->vectorLength : 1;
        for (int32_t i = 0; i < components; ++i)
            if (table[r->linkIndex + i] != -1)
                return false;
    }
    return true;
}

void CZrAttributeDesc::ApplyLinkedValues(void *first, void *second, void *output, const void *input) const
{
    auto **service = ValueService(m_pv->service);
    // Without a service nothing is written, so output keeps what the caller put there.
    if (!service)
        return;
    for (const Attr *r = m_pv->first; r; r = r->next) {
        if (!r->isLinked)
            continue;
        const int32_t o = r->memberOffset;
        switch (r->memberKind) {
        case ZrMemberKind::Int:
            // The member from input goes into the service call, and whatever comes back is clamped
            // before it is stored.
            Member<int32_t>(output, o) =
                Clamp(*r, (*service)->IntValue(service, first, second, r->linkIndex, Member<int32_t>(input, o)));
            break;
        case ZrMemberKind::Bool:
            Member<bool>(output, o) =
                (*service)->IntValue(service, first, second, r->linkIndex, Member<bool>(input, o) ? 1 : 0) != 0;
            break;
        case ZrMemberKind::Float:
            Member<double>(output, o) =
                Clamp(*r, (*service)->FloatValue(service, first, second, r->linkIndex, Member<double>(input, o)));
            break;
        case ZrMemberKind::Vector:
            for (int32_t i = 0; i < r->vectorLength; ++i) {
                const int32_t channel = r->linkIndex == -1 ? -1 : r->linkIndex + i;
                const double in = (&Member<double>(input, o))[i];
                (&Member<double>(output, o))[i] = Clamp(*r, (*service)->FloatValue(service, first, second, channel, in));
            }
            break;
        // String and Object members are not written to output.
        default:
            break;
        }
    }
}

int32_t CZrAttributeDesc::Compare(const void *a, const void *b) const
{
    // Built on less-than alone, so two doubles count as equal when either is not a number.
    auto order = [](const auto &x, const auto &y) { return x < y ? -1 : y < x ? 1 : 0; };
    // Records weigh in list order: the first member that differs decides and later ones are not
    // looked at. Vector and Object members take no part.
    for (const Attr *r = m_pv->first; r; r = r->next) {
        const int32_t o = r->memberOffset;
        int32_t result = 0;
        switch (r->memberKind) {
        case ZrMemberKind::Int: result = order(Member<int32_t>(a, o), Member<int32_t>(b, o)); break;
        case ZrMemberKind::Bool:
            // Read as bytes, since reading a bool that holds anything but 0 or 1 is undefined;
            // false sorts before true.
            result = order(Member<unsigned char>(a, o), Member<unsigned char>(b, o));
            break;
        case ZrMemberKind::Float: result = order(Member<double>(a, o), Member<double>(b, o)); break;
        case ZrMemberKind::String: {
            // Unsigned bytes over the shorter length, then the shorter first.
            const std::string &x = Member<std::string>(a, o);
            const std::string &y = Member<std::string>(b, o);
            // "ab" against "abc" agrees over two bytes, so the lengths 2 and 3 decide and give -1.
            const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
            result = c < 0 ? -1 : c > 0 ? 1 : order(x.size(), y.size());
            break;
        }
        default: break;
        }
        if (result)
            return result;
    }
    return 0;
}
