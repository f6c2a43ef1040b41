// Opening, closing and the failure convention of the scene builder.
#include "scene_builder_data.hpp"

#include <zrsdk/global_cache.hpp>

#include <memory>
#include <new>

CZrSceneBuilder::~CZrSceneBuilder() { Clear(); }

void CZrSceneBuilder::Open(void *destination)
{
    // The new record is allocated before Clear, so running out of memory leaves the scene that was
    // open untouched.
    std::unique_ptr<SceneBuilderData> data;
    try {
        data = std::make_unique<SceneBuilderData>();
    } catch (const std::bad_alloc &) {
        throw ZrResult(ZR_E_OUTOFMEMORY);
    } catch (...) {
        throw ZrResult(ZR_E_FAILED);
    }
    Clear();
    data->meshService = GetGlobalService<vt_IZrMeshService>();
    data->sceneService = GetGlobalService<vt_IZrSceneService>();
    data->valueService = GetGlobalService<vt_IZrValueService>();
    const bool bound = data->scene.SetFrom(destination) && data->scene.GetChannels(data->setup, "setup", 0.0) &&
                       data->scene.GetChannels(data->edit, "edit", 0.0);
    // The record must be in m_data before Fail runs, since Fail stores the code there.
    m_data = data.release();
    if (!bound)
        Fail(ZR_E_INVALID);   // the record stays, so Close answers the code
}

ZrResult CZrSceneBuilder::Close()
{
    if (!m_data)
        return ZR_E_NOOBJECT;
    // Success codes other than ZR_OK are flattened to ZR_OK; a failure is passed on as it was
    // recorded.
    const ZrResult result = ZR_FAILED(m_data->result) ? m_data->result : ZR_OK;
    Clear();
    return result;
}

void CZrSceneBuilder::Clear()
{
    delete m_data;
    m_data = nullptr;
}

bool CZrSceneBuilder::IsOK() const { return Ready(); }

ZrResult CZrSceneBuilder::Error() const { return m_data ? m_data->result : ZR_E_NOOBJECT; }

void *CZrSceneBuilder::Scene() const { return m_data ? m_data->scene.RawPointer() : nullptr; }

bool CZrSceneBuilder::Building() const { return m_data && m_data->mesh.IsSet(); }

// Needs an open record. The stored code makes Ready() false, so later operations that test it do
// nothing, and Close can still report the code after the caller has caught the exception.
void CZrSceneBuilder::Fail(ZrResult code)
{
    m_data->result = code;
    m_data->scene.Clear();
    m_data->item.Clear();
    m_data->setup.Clear();
    m_data->edit.Clear();
    m_data->mesh.Clear();
    m_data->locator.Clear();
    m_data->locatorOf = nullptr;
    throw ZrResult(code);
}

void CZrSceneBuilder::Check(ZrResult code)
{
    if (ZR_FAILED(code))
        Fail(code);
}

// Turns exceptions from a growing container into the builder's own failure, so callers only meet
// ZrResult.
template <class Vector, class Value>
void CZrSceneBuilder::Append(Vector &vector, Value value)
{
    try {
        vector.push_back(value);
    } catch (const std::bad_alloc &) {
        Fail(ZR_E_OUTOFMEMORY);
    } catch (...) {
        Fail(ZR_E_FAILED);
    }
}

// The template body lives here, so the container types used by the other parts of the builder are
// instantiated explicitly.
template void CZrSceneBuilder::Append(std::vector<BuilderItem> &, BuilderItem);
template void CZrSceneBuilder::Append(std::vector<uintptr_t> &, uintptr_t);
template void CZrSceneBuilder::Append(IdArray &, uintptr_t);

// Call this once m_data->item holds the new item: its pointer is what gets recorded, and the
// returned index becomes the current one.
uint32_t CZrSceneBuilder::AppendCurrent(uint32_t layout)
{
    Append(m_data->items, BuilderItem{m_data->item.RawPointer(), layout});
    m_data->current = static_cast<uint32_t>(m_data->items.size() - 1);
    return m_data->current;
}

void CZrSceneBuilder::CheckIndex(uint32_t index, size_t size)
{
    if (index >= size)
        Fail(ZR_E_OUTOFRANGE);
}
