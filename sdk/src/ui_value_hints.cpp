/*
 * Adapts a CZrDynamicUIValue to the host's value hints interface. SpawnUIValueHints creates the
 * wrapper and attaches the value; after that each host call is forwarded to it. The wrapper
 * converts between signed and unsigned counts, turns plain answers into result codes and tests
 * popup, notifier and command indexes before the value sees them.
 */
#include <zrsdk/ui_value_hints.hpp>

#include "named_polymorph.hpp"

#include <memory>

namespace {

const char kOutOfBounds[] = "**OOB**";

// Indexes and counts compare as unsigned: a negative index is past every count.
bool Below(int32_t index, uint32_t count)
{
    // An index of -1 becomes 4294967295, so a single comparison rejects both ends of the range.
    return static_cast<uint32_t>(index) < count;
}

} // namespace

CUIValueHintWrapper::~CUIValueHintWrapper()
{
    // An unowned value belongs to the caller of SpawnUIValueHints and must outlive the wrapper.
    if (m_owned)
        delete m_value;
}

bool CUIValueHintWrapper::InPopup(int32_t index) const
{
    // The count is asked again on every check. A value that rebuilds its lists in PopCount, as
    // CZrUIListPopup does, is therefore refreshed before each lookup, and text from an earlier
    // call should not be kept.
    return Below(index, m_value->PopCount());
}

uint32_t CUIValueHintWrapper::Flags()
{
    return m_value->Flags();
}

int32_t CUIValueHintWrapper::PopCount()
{
    return static_cast<int32_t>(m_value->PopCount());
}

const char *CUIValueHintWrapper::PopUserName(int32_t index)
{
    return InPopup(index) ? m_value->PopUserName(index) : kOutOfBounds;
}

const char *CUIValueHintWrapper::PopInternalName(int32_t index)
{
    return InPopup(index) ? m_value->PopInternalName(index) : kOutOfBounds;
}

const char *CUIValueHintWrapper::PopToolTip(int32_t index)
{
    return InPopup(index) ? m_value->PopToolTip(index) : kOutOfBounds;
}

ZrResult CUIValueHintWrapper::IntPair(int32_t *first, int32_t *second)
{
    return m_value->IntPair(first, second);
}

ZrResult CUIValueHintWrapper::PopEntryData(int32_t index, void **out)
{
    return InPopup(index) ? m_value->PopEntryData(index, out) : ZR_E_OUTOFRANGE;
}

ZrResult CUIValueHintWrapper::PopAuxText(int32_t index, const char **out)
{
    return InPopup(index) ? m_value->PopAuxText(index, out) : ZR_E_OUTOFRANGE;
}

ZrResult CUIValueHintWrapper::PopValue(int32_t index, int32_t *out)
{
    if (!InPopup(index))
        return ZR_E_OUTOFRANGE;
    *out = m_value->PopValue(index);
    return ZR_OK;
}

ZrResult CUIValueHintWrapper::ValueText(const char **out)
{
    *out = m_value->ValueText();
    return ZR_OK;
}

ZrResult CUIValueHintWrapper::ItemTest(void *item)
{
    CZrUser_Item wrapper(item);
    return m_value->ItemTest(wrapper) ? ZR_YES : ZR_NO;
}

ZrResult CUIValueHintWrapper::TextGroup(char *a, char *b, char *c, char *d, char *e, uint32_t length)
{
    return m_value->TextGroup(a, b, c, d, e, length);
}

ZrResult CUIValueHintWrapper::NotifierCount(int32_t *out)
{
    *out = static_cast<int32_t>(m_value->NotifierCount());
    return ZR_OK;
}

ZrResult CUIValueHintWrapper::Notifier(int32_t index, const char **name, const char **args)
{
    if (!Below(index, m_value->NotifierCount()))
        return ZR_E_OUTOFRANGE;
    return m_value->Notifier(index, name, args);
}

// The count is written in either case; having no commands is also reported as ZR_E_NOTIMPL.
ZrResult CUIValueHintWrapper::CommandCount(int32_t *out)
{
    const uint32_t count = m_value->CommandCount();
    *out = static_cast<int32_t>(count);
    return count ? ZR_OK : ZR_E_NOTIMPL;
}

ZrResult CUIValueHintWrapper::Command(int32_t index, const char **out)
{
    if (!Below(index, m_value->CommandCount()))
        return ZR_E_OUTOFRANGE;
    *out = m_value->Command(index);
    // A null command passes the index test but is still reported as a failure.
    return *out ? ZR_OK : ZR_E_FAILED;
}

ZrResult CUIValueHintWrapper::BufferText(char *buffer, uint32_t length)
{
    const char *text = m_value->BufferText();
    // Null means the value has no buffer text, so the host's buffer is left untouched.
    if (!text)
        return ZR_E_NOTIMPL;
    return CopyToBuffer(text, buffer, length);
}

void SpawnUIValueHints(CZrDynamicUIValue *value, void **out, bool owned)
{
    // An owned value the host never gets is deleted here.
    std::unique_ptr<CZrDynamicUIValue> guard(owned ? value : nullptr);
    using Factory = CZrPolymorph<CUIValueHintWrapper>;
    // The factory is shared under its name, and the lambda runs only when none exists yet.
    Factory *factory = FindOrMakeNamedPolymorph<Factory>("dyna.uihints", [] {
        auto *made = new Factory;
        made->AddFace<CZrImpl_UIValueHints>();
        return made;
    });
    // If this step throws or yields nothing, the guard still holds an owned value and deletes it.
    InterfaceObject *spawned = factory->Spawn(factory->FirstGuid());
    if (!spawned)
        throw ZrResult(ZR_E_FAILED);
    // From here the wrapper takes over the ownership. The guard lets go only after the spawn has
    // succeeded, and the plain assignments that follow can't throw, so the value is neither lost
    // nor deleted twice.
    guard.release();
    auto *wrapper = static_cast<CUIValueHintWrapper *>(spawned->object);
    wrapper->m_value = value;
    wrapper->m_owned = owned;
    *out = spawned;
}
