/*
 * Connects item modifiers written as C++ classes to the host. The server's Reset lists the scene's
 * items, NextItem walks that list, and Alloc spawns a node that owns a new element and evaluates
 * it, with a cache held by the evaluation if the element makes one. The camera list records a
 * scene's cameras so that a later call can tell whether they changed, and StoreObjectOutput puts a
 * newly made object into an output value.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/item_modifier.hpp>

namespace {

constexpr const char *kNodePolymorph = "CZrItemModifierServer";
constexpr uint32_t kCameraType = 9;

} // namespace

// ---- node

CZrItemModifierNode::~CZrItemModifierNode()
{
    // The node owns the element passed to Start. Start does not delete an earlier element, so it
    // is to be called once for a node.
    delete m_element;
}

void CZrItemModifierNode::Start(CZrModifierElement *element, void *evaluation)
{
    m_element = element;
    m_evaluation.SetFrom(evaluation);
    m_attributes.SetFrom(evaluation);
    m_cacheInUse = true;
}

ZrResult CZrItemModifierNode::Evaluate()
{
    ThrowIfFalse(m_element != nullptr, ZR_E_FAILED);
    if (m_cacheInUse) {
        // The evaluation holds the cache as an untyped pointer. It went in as a CZrObject pointer,
        // so this cast and those in TestCache and FreeCache must name the same type.
        auto *cache = static_cast<CZrObject *>(m_evaluation.GetCache());
        // Taken before a cache is made, so the element gets 0 with a fresh cache and 1 with one
        // from an earlier evaluation.
        const int existed = cache ? 1 : 0;
        if (!cache) {
            // An element that returns null here works without a cache: the flag goes off, and
            // later evaluations go straight to the plain Evaluate until Start sets it again.
            cache = m_element->NewCache();
            if (cache)
                m_evaluation.SetCache(cache);
            else
                m_cacheInUse = false;
        }
        if (cache)
            return m_element->EvaluateCached(m_evaluation, m_attributes, cache, existed);
    }
    m_element->Evaluate(m_evaluation, m_attributes);
    return ZR_OK;
}

ZrResult CZrItemModifierNode::Test(void *item)
{
    return m_element && m_element->Test(item) ? ZR_OK : ZR_NO;
}

ZrResult CZrItemModifierNode::TestCache(void *item, void *a, void *b)
{
    // The cache may be null here, so CacheValid has to cope with that.
    auto *cache = m_evaluation.IsSet() ? static_cast<CZrObject *>(m_evaluation.GetCache()) : nullptr;
    CZrUser_Item wrapped(item);
    // An invalid cache and a node without an element get the same answer, ZR_E_NOTIMPL.
    return m_element && m_element->CacheValid(cache, wrapped, a, b) ? ZR_OK : ZR_E_NOTIMPL;
}

void CZrItemModifierNode::FreeCache(void *cache)
{
    delete static_cast<CZrObject *>(cache);
}

// ---- server

CZrItemModifierServer::CZrItemModifierServer() : m_nodes(FindNamedPolymorph(kNodePolymorph))
{
    // A polymorph already registered under the name is shared by later servers. A new one gets its
    // modifier face before it is registered, so a lookup cannot find it without.
    if (m_nodes)
        return;
    auto *made = new CZrPolymorph<CZrItemModifierNode>();
    made->AddFace<CZrImpl_Modifier>();
    AddNamedPolymorph(kNodePolymorph, made);
    // Without a module cache nothing keeps it: the server does.
    m_nodes = FindNamedPolymorph(kNodePolymorph);
    if (!m_nodes)
        delete made;
}

ZrResult CZrItemModifierServer::Reset(void *sceneObject)
{
    CZrUser_Scene scene(sceneObject);
    ThrowIfFalse(scene.IsSet(), ZR_E_FAILED);
    // Both lists are emptied together because they run in parallel: m_values[i] belongs to
    // m_items[i].
    m_items.clear();
    m_values.clear();
    CollectItems(scene);
    m_current = 0;
    return ZR_OK;
}

void CZrItemModifierServer::CollectItems(CZrUser_Scene &scene)
{
    // The type code is looked up once and then kept. While it is 0, because the service, the type
    // name or the lookup failed, each Reset tries again.
    if (m_typeCode == 0) {
        auto **scenes = GetGlobalService<vt_IZrSceneService>();
        const char *type = ItemType();
        if (!scenes || !type || ZR_FAILED((*scenes)->ItemTypeLookup(scenes, type, &m_typeCode)))
            m_typeCode = 0;
    }
    int32_t count = 0;
    ThrowIfFailed(scene.ItemCount(m_typeCode, &count));
    for (int32_t i = 0; i < count; ++i) {
        CZrUser_Item item;
        ThrowIfFalse(scene.GetItem(m_typeCode, i, item), ZR_E_FAILED);
        // Items collected here carry the value 0; other values come from other callers of AddItem.
        if (IncludeItem(item))
            AddItem(item, 0);
    }
}

void CZrItemModifierServer::AddItem(const CZrUser_Item &item, int32_t value)
{
    m_items.push_back(item);
    m_values.push_back(value);
}

void *CZrItemModifierServer::NextItem(int32_t *outIndex)
{
    // At the end the index is left untouched. Otherwise it receives the value stored with the
    // item, not the item's position in the list.
    if (m_current >= m_items.size())
        return nullptr;
    *outIndex = m_values[m_current];
    return m_items[m_current++].RawPointer();
}

ZrResult CZrItemModifierServer::Alloc(void *item, int32_t index, void *evaluation, void **outNode)
{
    ThrowIfFalse(m_nodes != nullptr, ZR_E_FAILED);
    InterfaceObject *spawned = m_nodes->Spawn(nullptr);
    ThrowIfFalse(spawned != nullptr, ZR_E_FAILED);
    // Until the node is handed out, this method must release it. NewElement or Start may throw,
    // and the spawned object would then be lost.
    try {
        auto *node = static_cast<CZrItemModifierNode *>(spawned->object);
        // Set before NewElement runs, so that the index can be read while the element is being
        // made.
        m_allocationIndex = index;
        CZrUser_Evaluation wrapped(evaluation);
        node->Start(NewElement(wrapped, item), evaluation);
    } catch (...) {
        ReleaseObject(spawned);
        throw;
    }
    *outNode = spawned;
    return ZR_OK;
}

uint32_t CZrItemModifierServer::TagCount()
{
    // The tags are built on the first call, and DescribeTag finds none before that. Once filled,
    // the lists are not changed here, which keeps the text pointers that DescribeTag gives out
    // valid while the server lives.
    if (m_tagKeys.empty()) {
        const auto add = [this](const char *key, const char *value) {
            if (value) {
                m_tagKeys.emplace_back(key);
                m_tagValues.emplace_back(value);
            }
        };
        // Without a type list of its own the server reports its item type. A null value adds no
        // tag, so the count can be below three.
        add("modifier.typeList", TypeList() ? TypeList() : ItemType());
        add("modifier.required", ItemType());
        add("modifier.graphList", GraphList());
    }
    return static_cast<uint32_t>(m_tagKeys.size());
}

ZrResult CZrItemModifierServer::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    if (index >= m_tagKeys.size())
        return ZR_E_OUTOFRANGE;
    out->type = m_tagKeys[index].c_str();
    out->info = m_tagValues[index].c_str();
    return ZR_OK;
}

// ---- camera list

namespace {

CZrUser_Scene SceneOf(void *source)
{
    return CZrUser_Scene(source);
}

void *CameraAt(const CZrUser_Scene &scene, int32_t position, CZrUser_Item &item)
{
    void *raw = nullptr;
    // Cleared first, so a failed lookup gives null and not the camera left from an earlier call.
    item.Clear();
    if (scene.IsSet() && ZR_SUCCEEDED(scene.CameraByIndex(position, &raw)))
        item.TakeFrom(raw);
    return item.RawPointer();
}

} // namespace

void CZrCameraList::Record()
{
    m_items.clear();
    const CZrUser_Scene scene = SceneOf(source);
    const int32_t count = scene.IsSet() ? scene.CameraCount() : 0;
    // Without cameras the list still gets one entry, the scene's answer for position -1, which
    // Unchanged compares in the same way.
    if (count <= 0) {
        m_items.emplace_back();
        CameraAt(scene, -1, m_items.back());
        return;
    }
    m_items.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        CameraAt(scene, i, m_items[static_cast<size_t>(i)]);
}

int CZrCameraList::Unchanged() const
{
    const CZrUser_Scene scene = SceneOf(source);
    const int32_t count = scene.IsSet() ? scene.CameraCount() : 0;
    CZrUser_Item now;
    if (count <= 0)
        return m_items.size() == 1 && CameraAt(scene, -1, now) == m_items[0].RawPointer() ? 1 : 0;
    if (m_items.size() != static_cast<size_t>(count))
        return 0;
    // Cameras are compared by pointer and position, so the same two cameras in swapped order count
    // as a change.
    for (int32_t i = 0; i < count; ++i)
        if (CameraAt(scene, i, now) != m_items[static_cast<size_t>(i)].RawPointer())
            return 0;
    return 1;
}

int32_t CZrCameraList::AddIndexInput(CZrUser_Evaluation &evaluation)
{
    const CZrUser_Scene scene = SceneOf(source);
    CZrUser_Item first;
    int32_t channel = -1;
    // Needs at least one item of the camera type, because the channel is looked up on the first
    // one.
    ThrowIfFalse(scene.GetItem(kCameraType, 0, first), ZR_E_NOTFOUND);
    ThrowIfFailed(first.ChannelLookup("cameraIndex", &channel));
    ThrowIfFailed(evaluation.AddChannel(first.RawPointer(), channel, 1, &m_indexAttribute));
    return m_indexAttribute;
}

int32_t CZrCameraList::ReadIndex(CZrUser_Attributes &attributes) const
{
    int32_t value = 0;
    // A missing attribute or a failed read falls back to index 0.
    if (m_indexAttribute < 0 || ZR_FAILED(attributes.GetInt(static_cast<uint32_t>(m_indexAttribute), &value)))
        return 0;
    return value;
}

void CZrCameraList::ItemForEvaluation(CZrUser_Evaluation &evaluation, CZrUser_Item &item) const
{
    const CZrUser_Scene scene = SceneOf(source);
    if (!scene.IsSet())
        return;
    const int32_t position = scene.Entry38(evaluation.RawPointer());
    CZrUser_Item found;
    // The caller's item stays as it was when no camera is found; a negative position asks for
    // camera 0.
    if (CameraAt(scene, position < 0 ? 0 : position, found))
        item = found;
}

// ---- object output

void StoreObjectOutput(CZrObjectOutput &owner, void *argument, CZrUser_Attributes &attributes)
{
    void *raw = nullptr;
    CZrUser_ValueReference output;
    ThrowIfFailed(attributes.Value(0, &raw, 1));
    ThrowIfFalse(output.TakeFrom(raw), ZR_E_FAILED);
    void *made = owner.MakeOutput(argument, attributes, 1);
    ThrowIfFalse(made != nullptr, ZR_E_FAILED);
    const ZrResult rc = output.SetObject(made);
    // The made object is released whatever SetObject answered, which is why the result is checked
    // one step later.
    ReleaseObject(made);
    ThrowIfFailed(rc);
}
