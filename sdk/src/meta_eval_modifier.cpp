/*
 * Connects user modifier classes to the host's evaluation of items. A server instance walks a
 * scene with Reset and NextItem, and Alloc then spawns one node per item and binds it, which
 * declares the channels it works on. During evaluation the user's code reads and writes through
 * CZrEvalModifier, which turns channel positions into attribute indices. Settings live in one
 * record per core, partly filled by the core's setters and completed by the first server instance.
 * A simulation, if added, joins the node as an aggregate and steps the same modifier object.
 */
#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/meta_eval_modifier.hpp>
#include <zrsdk/this_module.hpp>

#include <vector>

namespace {

class polymorph_Modifier;

} // namespace

// Shared by the core, its servers and their nodes, which point to it without owning it, so the
// core must outlive them.
struct pv_Meta_EvalModifier {
    CZrAttributeDesc *desc = nullptr;
    CZrMeta_EvalModifier_Core *meta = nullptr;   // set by the first server instance
    CZrMeta_EvalModifier_Core *core = nullptr;
    // Null when no evaluator node lies below the core; the modifier then evaluates itself.
    CZrMeta *evaluator = nullptr;
    std::unique_ptr<CZrGenericPolymorph> nodes;
    std::string itemType;
    // Being a set, it drops duplicates and yields the names in sorted order for the tags.
    std::set<std::string> itemTypes;
    std::set<std::string> graphs;
    bool itemTypeSet = false;
    bool customSelection = false;
    // Turned on as soon as channels, item types or graphs are added. It makes Test bind again and
    // compare.
    bool rebindTest = false;
};

// The node: one per allocated item.
struct pv_EvalModifier : CZrImpl_Modifier {
    // One declared channel. Its place in the list is the position that ReadInt, WriteInt and the
    // like take.
    struct Entry {
        CZrUser_Item item;
        int32_t channel;
        int32_t mode;
    };

    CZrMeta_EvalModifier_Core *meta = nullptr;
    pv_Meta_EvalModifier *record = nullptr;
    std::unique_ptr<CZrEvalModifier> modifier;
    CZrUser_Item item;
    CZrUser_Evaluation evaluation;
    CZrUser_Attributes attributes;
    uint32_t index = 0;
    std::unique_ptr<CZrModifierEvaluator> evaluator;
    std::vector<Entry> channels;
    // Attribute index where the channels of the attribute description begin.
    int32_t describedBase = 0;
    // Attribute index of the first channel the modifier declared itself; 0 until binding has
    // finished.
    int32_t channelBase = 0;
    ZrResult result = ZR_OK;

    // Links the node to its meta and gives it a fresh modifier object.
    void Start(pv_Meta_EvalModifier &meta_)
    {
        meta = meta_.core;
        record = &meta_;
        modifier.reset(meta_.core->NewModifier());
        ThrowIfFalse(modifier != nullptr, ZR_E_OUTOFMEMORY);
        // The helpers of the modifier reach the node through this link, so it must be set before
        // Bind is called.
        modifier->m_node = this;
    }

    ZrResult Evaluate() override
    {
        // Reset on each run, so a code given to SetResult counts for one evaluation only.
        result = ZR_OK;
        if (evaluator)
            evaluator->Evaluate(*modifier);
        else
            modifier->Evaluate();
        return result;
    }

    // Answers ZR_OK if the node can stay as it is and 1 if it cannot, either because Validate
    // refuses or because binding now would declare other channels.
    ZrResult Test(void *) override
    {
        if (!modifier->Validate())
            return 1;
        if (!record->rebindTest)
            return ZR_OK;
        // A throwaway node is bound to the same item and index just to collect its channel list.
        // It is given no evaluation, so a modifier's Bind should declare channels and not try to
        // read them.
        pv_EvalModifier fresh;
        fresh.Start(*record);
        ThrowIfFalse(fresh.item.CopyFrom(item), ZR_E_FAILED);
        fresh.index = index;
        fresh.modifier->Bind(fresh.item, fresh.index);
        return SameChannels(fresh) ? ZR_OK : 1;
    }

    ZrResult TestCache(void *, void *, void *) override { return ZR_E_NOTIMPL; }

    // The pointer comes back as void, so a cache must have been handed out as a CZrObject pointer
    // for this cast to hold.
    void FreeCache(void *cache) override { delete static_cast<CZrObject *>(cache); }

    // Order counts as well: the same channels in another order are a mismatch, because positions
    // would then mean other attributes.
    bool SameChannels(const pv_EvalModifier &other) const
    {
        if (channels.size() != other.channels.size())
            return false;
        for (size_t i = 0; i < channels.size(); ++i) {
            const Entry &a = channels[i], &b = other.channels[i];
            const char *ia = nullptr, *ib = nullptr;
            a.item.Ident(&ia);
            b.item.Ident(&ib);
            // Identifiers are compared by address and not by text, so items are equal only when
            // both calls gave the same pointer.
            if (ia != ib || a.channel != b.channel || a.mode != b.mode)
                return false;
        }
        return true;
    }
};

struct pv_EvalModifierServer {
    // An item picked by the user's SelectItem, with the value that NextItem reports as its index.
    struct Queued {
        CZrUser_Item item;
        int32_t value;
        int32_t unused;
    };

    pv_Meta_EvalModifier *meta = nullptr;
    std::unique_ptr<CZrEvalModifier> selector;
    const TagList *tags = nullptr;
    vt_IZrSceneService **scenes = nullptr;
    CZrUser_Scene scene;
    uint32_t typeCode = 0;
    uint32_t count = 0;
    uint32_t next = 0;
    std::vector<Queued> queue;
    // The scene item SelectItem is looking at; Queue copies it.
    CZrUser_Item current;

    void Queue(int32_t value) { queue.push_back({current, value, 0}); }
    // Takes ownership of the selector and links it to this server only. It has no node, just as a
    // node's modifier has no server, so AddCurrentItem works in the one and AddChannel in the
    // other.
    void TakeSelector(CZrEvalModifier *made)
    {
        selector.reset(made);
        ThrowIfFalse(selector != nullptr, ZR_E_OUTOFMEMORY);
        selector->m_server = this;
    }
};

namespace {

class polymorph_Modifier : public CZrExtendedPolymorph<pv_EvalModifier> {
public:
    using CZrExtendedPolymorph<pv_EvalModifier>::CZrExtendedPolymorph;
    // What the simulation aggregate steps.
    void *AggregateData(void *object) override { return static_cast<pv_EvalModifier *>(object)->modifier.get(); }
};

// The set is sorted, so "mesh" and "light" come out as "light mesh".
std::string Joined(const std::set<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// One server instance. It walks one scene at a time, and the position, queue and item last handed
// out are its own, while the settings come from the shared record.
class metaServer_EvalModifier : public CZrImpl_EvalModifier, public CZrImpl_TagDescription {
public:
    explicit metaServer_EvalModifier(CZrMeta_EvalModifier_Core *core)
    {
        pv_Meta_EvalModifier &meta = core->Record();
        m_pv.meta = &meta;
        m_pv.scenes = GetGlobalService<vt_IZrSceneService>();
        m_pv.TakeSelector(core->NewModifier());
        // An empty link in the record marks the first server instance.
        if (!meta.meta)
            SetUp(*core, meta);
    }

    // Starts the walk over and takes the item count for it. NextItem has to ask with the same type
    // code, since its indices are measured against this count.
    ZrResult Reset(void *sceneObject) override
    {
        m_pv.scene.SetFrom(sceneObject);
        ThrowIfFalse(m_pv.scene.IsSet(), ZR_E_FAILED);
        m_pv.next = 0;
        int32_t count = 0;
        // With custom selection the count is not tied to the item type, as SelectItem decides for
        // each item. Picks left from an earlier walk are thrown away.
        if (m_pv.meta->customSelection) {
            ThrowIfFailed(m_pv.scene.ItemCount(0xFFFFFFFFu, &count));
            m_pv.queue.clear();
        } else {
            uint32_t code = 0;
            // A type that cannot be looked up is counted under code 0 and does not fail the reset.
            if (!m_pv.scenes || ZR_FAILED((*m_pv.scenes)->ItemTypeLookup(m_pv.scenes, m_pv.meta->itemType.c_str(), &code)))
                code = 0;
            m_pv.typeCode = code;
            ThrowIfFailed(m_pv.scene.ItemCount(code, &count));
        }
        m_pv.count = static_cast<uint32_t>(count);
        return ZR_OK;
    }

    // Returns null at the end of the walk. The pointer is borrowed: m_handedOut keeps the item
    // alive until the next call replaces it.
    void *NextItem(int32_t *outIndex) override
    {
        if (!m_pv.meta->customSelection) {
            if (m_pv.next >= m_pv.count)
                return nullptr;
            if (!m_pv.scene.GetItem(m_pv.typeCode, static_cast<int32_t>(m_pv.next++), m_handedOut))
                return nullptr;
            *outIndex = 0;
            return m_handedOut.RawPointer();
        }
        // SelectItem may queue nothing, one entry or several for an item, so items are offered
        // until something is queued or the scene runs out.
        while (m_pv.queue.empty()) {
            if (m_pv.next >= m_pv.count)
                return nullptr;
            if (!m_pv.scene.GetItem(0xFFFFFFFFu, static_cast<int32_t>(m_pv.next++), m_pv.current))
                return nullptr;
            m_pv.selector->SelectItem(m_pv.current);
        }
        // Entries leave from the back: an item queued with 0, 1 and 2 is handed out with 2, then
        // 1, then 0.
        pv_EvalModifierServer::Queued last = std::move(m_pv.queue.back());
        m_pv.queue.pop_back();
        *outIndex = last.value;
        m_handedOut = std::move(last.item);
        return m_handedOut.RawPointer();
    }

    ZrResult Alloc(void *item, int32_t index, void *evaluation, void **outNode) override
    {
        InterfaceObject *spawned = m_pv.meta->nodes->Spawn(nullptr);
        ThrowIfFalse(spawned != nullptr, ZR_E_FAILED);
        try {
            Bind(*static_cast<pv_EvalModifier *>(spawned->object), item, index, evaluation);
        } catch (...) {
            // A node whose binding failed must be released here, as the host has not received it
            // yet and could not do so. The exception then goes on to the caller.
            ReleaseObject(spawned);
            throw;
        }
        *outNode = spawned;
        return ZR_OK;
    }

    uint32_t TagCount() override { return static_cast<uint32_t>(PublishTags().Count()); }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override { return PublishTags().Describe(index, out); }

private:
    // What the first server instance settles for every later one.
    static void SetUp(CZrMeta_EvalModifier_Core &core, pv_Meta_EvalModifier &meta)
    {
        meta.meta = &core;
        // Without a call to SetItemType, the modifier works on the type named after the nearest
        // package. If there is no such package either, the type stays unset and no required tag is
        // published.
        if (!meta.itemTypeSet)
            if (CZrMeta *package = core.FindNearest("server", &IID_IZrPackage)) {
                meta.itemType = package->Name();
                meta.itemTypeSet = true;
                meta.itemTypes.insert(meta.itemType);
            }
        meta.desc = CZrMetaAttrDesc::Nearest(core);
        meta.evaluator = core.FindBelow("evaluator", nullptr);
        // The interface children are collected once, here. A simulation has to be added before the
        // first server instance exists, or it will not become part of the nodes.
        auto nodes = std::make_unique<polymorph_Modifier>(core.CollectInterfaces(&IID_IZrModifier));
        nodes->AddFace<CZrImpl_Modifier>();
        meta.nodes = std::move(nodes);
    }

    // Fills the node in the order the user's code depends on: modifier, item, index and evaluation
    // come first, so that they are in place when its Bind runs.
    void Bind(pv_EvalModifier &node, void *item, int32_t index, void *evaluation)
    {
        node.Start(*m_pv.meta);
        ThrowIfFalse(node.item.SetFrom(item), ZR_E_FAILED);
        node.index = static_cast<uint32_t>(index);
        ThrowIfFalse(node.evaluation.SetFrom(evaluation), ZR_E_FAILED);
        // The same host object is held twice, once as the evaluation and once for access to its
        // attributes.
        ThrowIfFalse(node.attributes.SetFrom(evaluation), ZR_E_FAILED);
        // No evaluator node, or one of another class, leaves the node's evaluator empty, and
        // Evaluate then calls the modifier directly.
        if (auto *maker = dynamic_cast<CZrMetaEvaluator *>(m_pv.meta->evaluator)) {
            node.evaluator.reset(maker->NewEvaluator());
            ThrowIfFalse(node.evaluator != nullptr, ZR_E_OUTOFMEMORY);
            node.evaluator->Attach(*node.modifier);
        }
        // AddChannel only records what is wanted; the host hears of those channels in the loop
        // below.
        node.modifier->Bind(node.item, node.index);
        // Described channels are added ahead of the recorded ones, and each group keeps its own
        // base index.
        if (m_pv.meta->desc)
            node.describedBase = m_pv.meta->desc->AddEvalChannels(node.evaluation, node.item.RawPointer());
        for (size_t i = 0; i < node.channels.size(); ++i) {
            const pv_EvalModifier::Entry &entry = node.channels[i];
            int32_t attribute = 0;
            ThrowIfFailed(node.evaluation.AddChannel(entry.item.RawPointer(), entry.channel, entry.mode, &attribute));
            // Only the first index is kept; the rest are taken to follow on. With a first
            // attribute of 4, position 2 is attribute 6.
            if (i == 0)
                node.channelBase = attribute;
        }
    }

    // Written on the first question about tags and then kept for this server, so types or graphs
    // added later do not show here. A further server repeats the work, which does no harm because
    // Set replaces a value under its existing key.
    const TagList &PublishTags()
    {
        if (!m_pv.tags) {
            pv_Meta_EvalModifier &meta = *m_pv.meta;
            TagList &tags = meta.core->Tags();
            if (!meta.itemTypes.empty())
                tags.Set("modifier.typeList", Joined(meta.itemTypes).c_str());
            if (!meta.graphs.empty())
                tags.Set("modifier.graphList", Joined(meta.graphs).c_str());
            // A required type makes sense only when one fixed type drives the walk, which custom
            // selection rules out.
            if (meta.itemTypeSet && !meta.customSelection)
                tags.Set("modifier.required", meta.itemType.c_str());
            m_pv.tags = &tags;
        }
        return *m_pv.tags;
    }

    pv_EvalModifierServer m_pv;
    CZrUser_Item m_handedOut;   // the item answered last, alive while the host allocates for it
};

// ---- the simulation aggregate

class impl_Simulation : public CZrImpl_SimulationModifier {
public:
    // The node's modifier seen as a simulation; not owned, and null if its class lacks that base.
    CZrSimulation *link = nullptr;

    ZrResult TestChannels(void *read) override
    {
        CZrUser_ChannelRead channels(read);
        return Link().TestChannels(channels) ? ZR_OK : ZR_NO;
    }
    ZrResult Prepare(void *a, void *b) override { return Link().Prepare(a, b), ZR_OK; }
    void Finish(void *a, void *b) override
    {
        // Finish returns no code, so a missing simulation is passed over here, where the other
        // calls throw ZR_E_NOTIMPL.
        if (link)
            link->Finish(a, b);
    }
    ZrResult TimeStep(double *outStep) override
    {
        const double step = Link().TimeStep();
        // A step of zero or less means the modifier sets none, and the output is left alone.
        if (step <= 0)
            return ZR_E_NOTIMPL;
        *outStep = step;
        return ZR_OK;
    }
    ZrResult Advance(void *a, void *b) override { return Link().Advance(a, b), ZR_OK; }

private:
    // A modifier class without the simulation base does not step.
    CZrSimulation &Link() const
    {
        ThrowIfFalse(link != nullptr, ZR_E_NOTIMPL);
        return *link;
    }
};

class polymorph_Simulation : public CZrPolymorph<impl_Simulation> {
public:
    void SetAggregateData(void *object, void *data) override
    {
        // The data is the pointer from AggregateData, which was a CZrEvalModifier before it became
        // void. It has to be cast back to exactly that type before the dynamic cast can look for
        // the simulation base.
        static_cast<impl_Simulation *>(object)->link = dynamic_cast<CZrSimulation *>(static_cast<CZrEvalModifier *>(data));
    }
};

} // namespace

// ---- the modifier base

void CZrEvalModifier::AddChannel(const CZrUser_Item &item, const char *name, int32_t mode)
{
    int32_t channel = -1;
    // An item without a channel of this name makes the binding fail.
    ThrowIfFailed(item.ChannelLookup(name, &channel));
    AddChannelIndex(item, channel, mode);
}

void CZrEvalModifier::AddChannelIndex(const CZrUser_Item &item, int32_t channel, int32_t mode)
{
    ThrowIfFalse(m_node != nullptr, ZR_E_FAILED);
    m_node->channels.push_back({item, channel, mode});
    // The flag is in the shared record, so from here on Test binds again for the other nodes of
    // this core too.
    m_node->record->rebindTest = true;
}

// Queues the item now being offered, so it belongs inside SelectItem. Several calls for one item
// give several nodes with different index values.
void CZrEvalModifier::AddCurrentItem(int32_t value)
{
    ThrowIfFalse(m_server != nullptr, ZR_E_FAILED);
    m_server->Queue(value);
}

// Needs a node, as do the accessors below. They can be used from Bind onwards, but not in
// SelectItem, where the modifier is linked to a server only.
CZrUser_Item &CZrEvalModifier::Item() const
{
    return m_node->item;
}

uint32_t CZrEvalModifier::Index() const
{
    return m_node->index;
}

CZrUser_Evaluation &CZrEvalModifier::Evaluation() const
{
    return m_node->evaluation;
}

CZrUser_Attributes &CZrEvalModifier::Attributes() const
{
    return m_node->attributes;
}

// Positions count from 0 in the order the channels were added. The base is known only once binding
// has finished, so indices asked for inside Bind would be wrong.
int32_t CZrEvalModifier::AttributeIndex(int32_t position) const
{
    return m_node->channelBase + position;
}

ZrResult CZrEvalModifier::ReadInt(int32_t position, int32_t *out) const
{
    return Attributes().GetInt(static_cast<uint32_t>(AttributeIndex(position)), out);
}

ZrResult CZrEvalModifier::ReadBool(int32_t position, bool *out) const
{
    int32_t value = 0;
    // The value starts at 0, so the output is false if a failed read leaves it alone.
    const ZrResult rc = ReadInt(position, &value);
    *out = value != 0;
    return rc;
}

ZrResult CZrEvalModifier::ReadFloat(int32_t position, double *out) const
{
    return Attributes().GetFloat(static_cast<uint32_t>(AttributeIndex(position)), out);
}

ZrResult CZrEvalModifier::WriteInt(int32_t position, int32_t value) const
{
    return Attributes().SetInt(static_cast<uint32_t>(AttributeIndex(position)), value);
}

ZrResult CZrEvalModifier::WriteBool(int32_t position, bool value) const
{
    return WriteInt(position, value ? 1 : 0);
}

ZrResult CZrEvalModifier::WriteFloat(int32_t position, double value) const
{
    return Attributes().SetFloat(static_cast<uint32_t>(AttributeIndex(position)), value);
}

namespace {

// Opens a matrix attribute for reading (0) or writing (1). Whatever code the host fails with, the
// caller sees ZR_E_FAILED.
CZrUser_Matrix OpenMatrix(const CZrUser_Attributes &attributes, int32_t index, int32_t writable)
{
    void *raw = nullptr;
    CZrUser_Matrix matrix;
    ThrowCodeIfFailed(attributes.Value(static_cast<uint32_t>(index), &raw, writable), ZR_E_FAILED);
    ThrowIfFalse(matrix.TakeFrom(raw), ZR_E_FAILED);
    return matrix;
}

} // namespace

void CZrEvalModifier::ReadMatrix(int32_t position, double *values) const
{
    ThrowIfFailed(OpenMatrix(Attributes(), AttributeIndex(position), 0).GetValues(values));
}

void CZrEvalModifier::WriteMatrix(int32_t position, const double *values) const
{
    ThrowIfFailed(OpenMatrix(Attributes(), AttributeIndex(position), 1).SetValues(values));
}

// Reads the described channels in one go into the caller's structure, whose layout has to fit the
// attribute description. Without a description in the tree it throws.
void CZrEvalModifier::ReadDescribed(void *structure) const
{
    ThrowIfFalse(m_node->record->desc != nullptr, ZR_E_FAILED);
    m_node->record->desc->ReadEvalValues(m_node->attributes, m_node->describedBase, structure);
}

void CZrEvalModifier::SetResult(ZrResult code)
{
    // Evaluate returns this value at its end, so the last call made during a run decides, and one
    // made before the run is overwritten.
    m_node->result = code;
}

// ---- the meta

CZrMeta_EvalModifier_Core::CZrMeta_EvalModifier_Core(const char *name) : m_pv(std::make_unique<pv_Meta_EvalModifier>())
{
    SetType("server");
    SetName(name);
    m_pv->core = this;
}

CZrMeta_EvalModifier_Core::~CZrMeta_EvalModifier_Core() = default;

// Adds the name to the published type list only. The type that the servers walk is set by
// SetItemType.
void CZrMeta_EvalModifier_Core::AddItemType(const char *name)
{
    m_pv->itemTypes.insert(name);
    m_pv->rebindTest = true;
}

void CZrMeta_EvalModifier_Core::AddGraph(const char *name)
{
    m_pv->graphs.insert(name);
    m_pv->rebindTest = true;
}

// A second call replaces the type that is walked, but the earlier name remains in the published
// list.
void CZrMeta_EvalModifier_Core::SetItemType(const char *name)
{
    m_pv->itemType = name;
    m_pv->itemTypes.insert(name);
    m_pv->itemTypeSet = true;
}

void CZrMeta_EvalModifier_Core::SetCustomSelection()
{
    m_pv->customSelection = true;
}

// The core owns the simulation node and the tree merely links to it. A repeated call changes
// nothing.
void CZrMeta_EvalModifier_Core::AddSimulation()
{
    if (m_simulation)
        return;
    m_simulation = std::make_unique<meta_Simulation>();
    AddChild(m_simulation.get());
}

// The other two overloads end here. This one throws on an unset scene, while they do nothing when
// they cannot get one.
ZrResult CZrMeta_EvalModifier_Core::NotifyScene(const CZrUser_Scene &scene, bool flag)
{
    ThrowIfFalse(scene.IsSet(), ZR_E_FAILED);
    return flag ? scene.Entry30(Name().c_str()) : scene.Entry29(Name().c_str());
}

void CZrMeta_EvalModifier_Core::NotifyScene(void *object, bool flag)
{
    CZrUser_Scene scene(object);
    if (scene.IsSet())
        NotifyScene(scene, flag);
}

void CZrMeta_EvalModifier_Core::NotifyScene(const CZrUser_Item &item, bool flag)
{
    void *raw = nullptr;
    CZrUser_Scene scene;
    if (item.IsSet() && ZR_SUCCEEDED(item.Context(&raw)) && scene.TakeFrom(raw))
        NotifyScene(scene, flag);
}

// The collected interfaces are ignored, because children of this core extend the nodes and not the
// server; SetUp gathers them for that purpose.
CZrGenericPolymorph *CZrMeta_EvalModifier_Core::BuildObject(std::unique_ptr<PolymorphList>)
{
    auto polymorph = std::make_unique<CZrMetagenPolymorph<metaServer_EvalModifier, CZrMeta_EvalModifier_Core>>(this);
    polymorph->AddFace<CZrImpl_EvalModifier>().AddFace<CZrImpl_TagDescription>();
    return CZrThisModule::Instance().Keep(std::move(polymorph));
}

// Marked with the modifier's identifier so that SetUp finds it when it collects the interfaces of
// the node.
meta_Simulation::meta_Simulation()
{
    SetType("interface");
    SetGuid(&IID_IZrModifier);
}

CZrGenericPolymorph *meta_Simulation::BuildObject(std::unique_ptr<PolymorphList>)
{
    auto polymorph = std::make_unique<polymorph_Simulation>();
    polymorph->AddFace<CZrImpl_SimulationModifier>();
    return CZrThisModule::Instance().Keep(std::move(polymorph));
}
