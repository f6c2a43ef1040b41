// Items, names, tags, parents, links and packages of the scene builder.
#include "scene_builder_data.hpp"

#include <algorithm>
#include <string_view>

// The new item becomes the current one, so the channel, name, tag and parent calls that follow
// apply to it.
uint32_t CZrSceneBuilder::AddItem(const char *typeName)
{
    if (!Ready())
        return 0;
    auto **service = m_data->sceneService;
    if (!service)
        Fail(ZR_E_FAILED);
    // A new item has its type's channels and no others.
    const ItemTypeEntry type = NamedEntry(m_data->itemTypes, typeName ? typeName : "", [&] {
        // Runs only for a type name not asked before. If the look-up fails, Check throws before
        // the entry is added, so no half-made entry is kept.
        uint32_t code = 0;
        Check((*service)->ItemTypeLookup(service, typeName, &code));
        return ItemTypeEntry{code, m_data->channelIndexes.TypeLayout(code)};
    });
    void *raw = nullptr;
    if (ZR_FAILED(m_data->scene.ItemAdd(type.code, &raw)) || !m_data->item.TakeFrom(raw))
        Fail(ZR_E_FAILED);
    return AppendCurrent(type.layout);
}

uint32_t CZrSceneBuilder::SceneItem()
{
    // Once the scene item is known this returns its index without selecting it. Only the call that
    // finds or adds the item makes it current, so callers should not count on the selection.
    if (!Ready() || m_data->sceneItemKnown)
        return m_data ? m_data->sceneItem : 0;
    uint32_t type = 0;
    if (auto **service = m_data->sceneService; service && ZR_FAILED((*service)->ItemTypeLookup(service, "scene", &type)))
        type = 0;
    int32_t count = 0;
    // A scene item is added only if the count succeeds and is zero; otherwise the first existing
    // one is used.
    if (ZR_SUCCEEDED(m_data->scene.ItemCount(type, &count)) && count == 0) {
        m_data->sceneItem = AddItem("scene");
    } else {
        void *raw = nullptr;
        if (ZR_SUCCEEDED(m_data->scene.ItemByIndex(type, 0, &raw))) {
            if (m_data->item.TakeFrom(raw))
                m_data->sceneItem = AppendCurrent(ChannelIndexCache::kNoLayout);
        }
    }
    m_data->sceneItemKnown = true;
    return m_data->sceneItem;
}

uint32_t CZrSceneBuilder::RenderItem()
{
    if (!m_data)
        return 0;
    if (!m_data->renderItemKnown) {
        // Made on first request and then shared by all materials. That first call also changes the
        // current item.
        m_data->renderItem = Ready() ? AddItem("polyRender") : 0;
        m_data->renderItemKnown = true;
    }
    return m_data->renderItem;
}

void CZrSceneBuilder::SelectItem(uint32_t index)
{
    if (!Ready())
        return;
    CheckIndex(index, m_data->items.size());
    // The loader selects the item it is on again and again; the wrapper holds it already. The
    // pointer kept is the item face itself, so it needs no query.
    auto **item = static_cast<vt_IZrItem **>(m_data->items[index].item);
    // Comparing the pointers avoids retaining an item that is already held.
    if (m_data->item.Pointer() != item)
        m_data->item.Retain(item);
    m_data->current = index;
}

uint32_t CZrSceneBuilder::AddDerivedItem(uint32_t index)
{
    if (!Ready())
        return 0;
    CheckIndex(index, m_data->items.size());
    // The current item is let go before deriving; if the derivation fails, Fail ends the build
    // anyway.
    m_data->item.Clear();
    void *raw = nullptr;
    if (ZR_FAILED(m_data->scene.DeriveItem(m_data->items[index].item, &raw)) || !m_data->item.TakeFrom(raw))
        Fail(ZR_E_FAILED);
    return AppendCurrent(ChannelIndexCache::kNoLayout);
}

uint32_t CZrSceneBuilder::CurrentIndex() const { return m_data ? m_data->current : 0; }

// Whoever holds the item may add channels to it from now on.
void *CZrSceneBuilder::CurrentItem() const
{
    if (!m_data || !m_data->item.IsSet())
        return nullptr;
    // The method is const, but the mark is set in the record behind m_data. It stops
    // CachedChannel, FindChannels and WriteHint from learning from this item, and AddPackage from
    // advancing its layout.
    m_data->items[m_data->current].handedOut = true;
    return m_data->item.RawPointer();
}

bool CZrSceneBuilder::GetItem(CZrLocalizedObject &item) const
{
    // Goes through CurrentItem so that an item given out this way is marked as handed out too.
    return m_data && item.SetFrom(CurrentItem());
}

void CZrSceneBuilder::SetName(const char *name)
{
    if (!Ready())
        return;
    RequireItem();
    Check(m_data->item.SetName(name));
}

void CZrSceneBuilder::SetTag(uint32_t tagType, const char *text)
{
    if (!Ready())
        return;
    RequireItem();
    if (void *item = m_data->item.RawPointer(); m_data->itemTagOf != item) {
        m_data->itemTag.SetFrom(item);
        // Recorded even if the item has no tag face, so the query is not repeated; the IsSet test
        // below then fails each attempt with ZR_E_NOINTERFACE.
        m_data->itemTagOf = item;
    }
    Check(m_data->itemTag.IsSet() ? m_data->itemTag.Set(tagType, text) : ZR_E_NOINTERFACE);
}

void CZrSceneBuilder::SetParent(uint32_t index)
{
    if (!Ready())
        return;
    RequireItem();
    CheckIndex(index, m_data->items.size());
    Check(m_data->item.SetParent(m_data->items[index].item));
}

void CZrSceneBuilder::AddLink(const char *graphName, uint32_t index)
{
    if (!Ready())
        return;
    RequireItem();
    CZrUser_ItemGraph &graph = NamedEntry(m_data->itemGraphs, graphName ? graphName : "", [&] {
        // Runs once for a graph name. Both failures throw out of NamedEntry before an entry is
        // stored.
        CZrUser_SceneGraph sceneGraph;
        if (!m_data->scene.GetGraph(graphName, sceneGraph))
            Fail(ZR_E_FAILED);
        CZrUser_ItemGraph made;
        if (!made.SetFrom(sceneGraph.RawPointer()))
            Fail(ZR_E_NOINTERFACE);
        return made;
    });
    CheckIndex(index, m_data->items.size());
    // The link runs from the current item to the indexed one.
    Check(graph.AddLink(m_data->item.RawPointer(), m_data->items[index].item));
}

void CZrSceneBuilder::AddPackage(const char *packageName)
{
    if (!Ready())
        return;
    RequireItem();
    // The layout moves on only after the host has accepted the package. Without that step, items
    // of one type with and without the package would share cached indexes.
    Check(m_data->item.PackageAdd(packageName));
    // Only while the builder has seen every change does the item's layout follow its packages.
    if (BuilderItem &entry = m_data->items[m_data->current]; entry.layout != ChannelIndexCache::kNoLayout && !entry.handedOut)
        entry.layout = m_data->channelIndexes.PackageLayout(entry.layout, packageName ? packageName : "");
}
