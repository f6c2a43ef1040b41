/*
 * Publishes a mesh as cached view object children that several threads may ask for. Generate first
 * makes the shared triangle group under the object's own lock, then claims the view type's entry
 * by marking it busy, calls the host with no lock held, and stores the result under the entry's
 * lock. GenerationState, ChildCount and ChildByIndex read that entry under the same lock and start
 * no work themselves. SetMeshFilter has to come first: without a filter no group is made and
 * Generate returns with the entry untouched.
 */
#include "view_object.hpp"

#include <zrsdk/global_cache.hpp>

namespace ViewObject {
namespace {

// The result is empty when the service is missing or refuses; Held then skips both Enter and
// Leave, so callers need no check.
CZrUser_ThreadMutex MakeLock(vt_IZrThreadService **threads)
{
    CZrUser_ThreadMutex lock;
    void *made = nullptr;
    if (threads && ZR_SUCCEEDED((*threads)->CreateLock(threads, &made)))
        lock.TakeFrom(made);
    return lock;
}

// Holds the host's lock for a scope; a missing lock holds nothing.
class Held {
public:
    explicit Held(const CZrUser_ThreadMutex &lock) : m_lock(lock)
    {
        if (m_lock.IsSet())
            m_lock.Enter();
    }
    ~Held()
    {
        if (m_lock.IsSet())
            m_lock.Leave();
    }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

private:
    const CZrUser_ThreadMutex &m_lock;
};

bool BadType(int32_t viewType)
{
    // The cast turns negatives into huge values, so one comparison covers both ends: -1 becomes
    // 4294967295 and is refused, as is 4, while 0 to 3 pass.
    return static_cast<uint32_t>(viewType) >= static_cast<uint32_t>(kViewTypes);
}

} // namespace

ViewObject::TypeEntry::TypeEntry(uint32_t number)
    : type(number), threads(GetGlobalService<vt_IZrThreadService>()), views(GetGlobalService<vt_IZrViewObjectService>())
{
    mutex = MakeLock(threads);
}

ViewObject::ViewObject()
    : m_meshes(GetGlobalService<vt_IZrMeshService>()), m_threads(GetGlobalService<vt_IZrThreadService>()),
      m_values(GetGlobalService<vt_IZrValueService>())
{
    // The entries are built here and never added to later, so references into m_types stay valid
    // while a host call runs unlocked.
    m_types.reserve(kViewTypes);
    for (uint32_t i = 0; i < kViewTypes; ++i)
        m_types.emplace_back(i);
    m_mutex = MakeLock(m_threads);
}

ViewObject::~ViewObject()
{
    m_types.clear();
    m_filter.Clear();
    m_group.Clear();
    m_mutex.Clear();
}

void ViewObject::SetMeshFilter(const CZrUser_MeshFilter &filter)
{
    // No lock is taken and the per-type entries keep their state and children, so this belongs
    // before the first Generate.
    m_group.Clear();
    m_hasGroup = false;
    m_filter.Clear();
    m_filter.CopyFrom(filter);
}

ZrResult ViewObject::GenerationState(int32_t viewType)
{
    if (BadType(viewType))
        return ZR_E_BADVIEWTYPE;
    TypeEntry &entry = m_types[static_cast<size_t>(viewType)];
    Held held(entry.mutex);
    return entry.state;
}

// Once per object, whichever view type asks first.
void ViewObject::MakeGroup()
{
    if (m_hasGroup || !m_filter.IsSet())
        return;
    Held held(m_mutex);
    // Another thread may have made the group while this one waited for the lock.
    if (m_group.IsSet())
        return;
    CZrUser_Mesh mesh;
    void *raw = nullptr;
    if (ZR_SUCCEEDED(m_filter.Generate(&raw)))
        mesh.TakeFrom(raw);
    raw = nullptr;
    if (m_values && ZR_SUCCEEDED((*m_values)->CreateValue(m_values, "tgroup", &raw)))
        m_group.TakeFrom(raw);
    if (m_meshes && m_group.IsSet())
        (*m_meshes)->MeshToTriangleGroup(m_meshes, m_group.RawPointer(), mesh.RawPointer());
    // Set last, so a thread that reads true without the lock finds the group already filled. If no
    // group could be created it stays false and the next Generate tries again.
    m_hasGroup = m_group.IsSet();
}

void ViewObject::Generate(int32_t viewType)
{
    if (BadType(viewType))
        return;
    MakeGroup();
    if (!m_hasGroup)
        return;
    TypeEntry &entry = m_types[static_cast<size_t>(viewType)];
    {
        Held held(entry.mutex);
        // A second caller does not wait: if thread A is generating type 2, thread B returns here
        // at once and can follow the progress through GenerationState.
        if (entry.state == ZR_OK || entry.state == ZR_E_BUSY)
            return;
        entry.state = ZR_E_BUSY;
    }
    // The slow host call runs unlocked: other threads see the work under way meanwhile.
    CZrUser_ViewObject made;
    void *raw = nullptr;
    if (entry.views && ZR_SUCCEEDED((*entry.views)->TriangleGroupViewObject(entry.views, viewType, m_group.RawPointer(), &raw)))
        made.TakeFrom(raw);
    Held held(entry.mutex);
    if (entry.state != ZR_OK)
        Collect(entry, made);
}

void ViewObject::Collect(TypeEntry &entry, const CZrUser_ViewObject &made)
{
    // The caller holds the entry's lock. The state becomes ZR_OK even when the host made nothing,
    // so a failed type ends up with no children and is not tried again.
    entry.state = ZR_OK;
    if (!made.IsSet())
        return;
    const int32_t type = static_cast<int32_t>(entry.type);
    for (int32_t i = 0; i < made.ChildCount(type); ++i) {
        CZrUser_ViewObject child;
        void *raw = nullptr;
        if (ZR_SUCCEEDED(made.ChildByIndex(type, i, &raw)))
            child.TakeFrom(raw);
        // A child that could not be fetched is stored empty to keep the indices aligned: if child
        // 1 of 3 fails, the count is still 3 and ChildByIndex answers ZR_E_FAILED for index 1.
        entry.children.push_back(std::move(child));
    }
}

int32_t ViewObject::ChildCount(int32_t viewType)
{
    if (BadType(viewType))
        return 0;
    TypeEntry &entry = m_types[static_cast<size_t>(viewType)];
    Held held(entry.mutex);
    // Zero can also mean that generation has not finished; GenerationState tells the two apart.
    return static_cast<int32_t>(entry.children.size());
}

ZrResult ViewObject::ChildByIndex(int32_t viewType, int32_t index, void **outChild)
{
    if (BadType(viewType))
        return ZR_E_OUTOFRANGE;
    TypeEntry &entry = m_types[static_cast<size_t>(viewType)];
    CZrUser_ViewObject child;
    {
        Held held(entry.mutex);
        // A negative index becomes a huge unsigned value and fails the same test.
        if (static_cast<uint32_t>(index) >= entry.children.size())
            return ZR_E_OUTOFRANGE;
        // The wrapper is copied under the lock so that handing out the reference can happen after
        // it is released.
        child = entry.children[static_cast<size_t>(index)];
    }
    if (!child.IsSet())
        return ZR_E_FAILED;
    return child.GetReference(outChild);
}

} // namespace ViewObject
