// "descmod.adderMod": the adders' modifier, its channels bound and read through the
// description.
#include "adder_channels.hpp"
#include "descmod.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/this_module.hpp>

#include <cstdio>
#include <cstring>
#include <vector>

namespace descmod {
namespace {

// The item of that name in the item's scene; empty when none.
CZrUser_Item ItemNamed(CZrUser_Scene &scene, const char *name)
{
    // Goes through the scene's items in order and gives back the first whose name matches, so of
    // two equal names the earlier one wins. A failed count and a search without a match both end
    // in the same unset wrapper, which is why the caller has to test IsSet().
    CZrUser_Item found;
    int32_t count = 0;
    if (ZR_FAILED(scene.ItemCount(0xFFFFFFFFu, &count)))
        return found;
    for (int32_t i = 0; i < count; ++i) {
        CZrUser_Item item;
        const char *itemName = nullptr;
        // An item that can't be fetched or has no name is passed over, and the null test has to
        // come before strcmp.
        if (scene.GetItem(0xFFFFFFFFu, i, item) && ZR_SUCCEEDED(item.Name(&itemName)) && itemName &&
            std::strcmp(itemName, name) == 0)
            return item;
    }
    return found;
}

// The text of the adder's "source" channel, as set up.
std::string SourceName(CZrUser_Item &item, CZrUser_Scene &scene)
{
    CZrUser_ChannelRead setup;
    int32_t channel = -1;
    const char *text = nullptr;
    // An empty string stands for "no source". A reader that can't be opened, a failed lookup and a
    // null text end the same way. The text is returned as a std::string, so it stays usable after
    // the setup reader is gone.
    if (!scene.GetChannels(setup, "edit", 0.0) || ZR_FAILED(item.ChannelLookup("source", &channel)) ||
        ZR_FAILED(setup.String(item.RawPointer(), channel, &text)) || !text)
        return {};
    return text;
}

// The evaluation node of one adder. Bind records where its channels lie in the evaluation,
// Evaluate reads and writes through those indices, and Test tells whether the recorded source
// still fits the scene.
class AdderNode : public CZrImpl_Modifier {
public:
    // The described channels, then the source's out when the adder names one.
    void Bind(void *item, void *evaluation)
    {
        ThrowIfFalse(m_attributes.SetFrom(evaluation), ZR_E_FAILED);
        CZrUser_Item adder(item);
        CZrUser_Scene scene;
        void *raw = nullptr;
        ThrowIfFalse(ZR_SUCCEEDED(adder.Context(&raw)) && scene.TakeFrom(raw), ZR_E_FAILED);
        // The described channels go in first and m_base keeps the index of the first one; out and
        // summary are found later by fixed offsets from it.
        m_base = AdderChannels().AddEvalChannels(evaluation, item);
        const std::string source = SourceName(adder, scene);
        // Without a source m_source stays -1, which Evaluate takes as "nothing to add".
        if (source.empty())
            return;
        CZrUser_Item linked = ItemNamed(scene, source.c_str());
        // A source that names no item throws here, so the binding fails instead of leaving an
        // adder that silently ignores its input.
        ThrowIfFalse(linked.IsSet(), ZR_E_NOTFOUND);
        CZrUser_Evaluation channels(evaluation);
        ThrowIfFailed(channels.AddChannelName(linked.RawPointer(), "out", 1, &m_source));
        m_sourceName = source;
    }

    // A source named anew needs another binding.
    ZrResult Test(void *item) override
    {
        CZrUser_Item adder(item);
        CZrUser_Scene scene;
        void *raw = nullptr;
        // An item or scene that can't be reached also answers 1, the same as a changed source.
        if (!adder.IsSet() || ZR_FAILED(adder.Context(&raw)) || !scene.TakeFrom(raw))
            return 1;
        // Compares the text now in the channel with the one Bind used. An adder bound without a
        // source has "" on both sides and passes; one bound to "Sum" that now says "Next" answers
        // 1.
        return SourceName(adder, scene) == m_sourceName ? ZR_OK : 1;
    }

    ZrResult Evaluate() override
    {
        AdderValues v;
        AdderChannels().ReadEvalValues(m_attributes, m_base, &v);
        // Mode 1 multiplies and any other value adds; gain counts only in the product. With a=4,
        // b=2 and gain=3, mode 1 gives 24 and mode 0 gives 6.
        double out = v.mode == 1 ? v.a * v.b * v.gain : v.a + v.b;
        if (m_source >= 0) {
            double bias = 0.0;
            ThrowIfFailed(m_attributes.GetFloat(static_cast<uint32_t>(m_source), &bias));
            out += bias;
        }
        // With m_base 0, out is attribute 4 and summary attribute 5, so the order of channels in
        // the description must match the two offsets.
        ThrowIfFailed(m_attributes.SetFloat(static_cast<uint32_t>(m_base + kOutOffset), out));
        Summarise(out);
        return ZR_OK;
    }

    // A text value saying what the adder made, published as an object.
    void Summarise(double out)
    {
        auto **values = GetGlobalService<vt_IZrValueService>();
        void *made = nullptr;
        CZrUser_Value text;
        // The result of GetGlobalService is tested before it is dereferenced, and TakeFrom hands
        // the new value to the wrapper, which holds it until summary has it.
        ThrowIfFalse(values && ZR_SUCCEEDED((*values)->CreateValue(values, "string", &made)) && text.TakeFrom(made),
                     ZR_E_FAILED);
        char line[64];
        std::snprintf(line, sizeof line, "out=%g", out);
        text.SetString(line);
        void *opened = nullptr;
        CZrUser_ValueReference summary;
        ThrowIfFailed(m_attributes.Value(static_cast<uint32_t>(m_base + kSummaryOffset), &opened, 1));
        ThrowIfFalse(summary.TakeFrom(opened), ZR_E_FAILED);
        ThrowIfFailed(summary.SetObject(text.RawPointer()));
    }

private:
    CZrUser_Attributes m_attributes;
    int32_t m_base = 0;
    int32_t m_source = -1;
    std::string m_sourceName;
};

// Offers the host the adders to evaluate and makes a node for each request. Reset gathers the
// adders, NextItem hands them out one at a time, and Alloc spawns an AdderNode and binds it.
class AdderModifier : public CZrImpl_EvalModifier, public CZrImpl_TagDescription {
public:
    AdderModifier() { m_nodes.AddFace<CZrImpl_Modifier>(); }

    ZrResult Reset(void *scene) override
    {
        // Both the list and the position start over, so a second pass doesn't return items of an
        // earlier one.
        m_items.clear();
        m_next = 0;
        CZrUser_Scene wrapper(scene);
        auto **scenes = GetGlobalService<vt_IZrSceneService>();
        uint32_t type = 0;
        int32_t count = 0;
        ThrowIfFalse(wrapper.IsSet() && scenes, ZR_E_FAILED);
        if (ZR_FAILED((*scenes)->ItemTypeLookup(scenes, kAdderType, &type)))
            return ZR_OK;   // no adder was ever made
        ThrowIfFailed(wrapper.ItemCount(type, &count));
        for (int32_t i = 0; i < count; ++i) {
            m_items.emplace_back();
            ThrowIfFalse(wrapper.GetItem(type, i, m_items.back()), ZR_E_FAILED);
        }
        return ZR_OK;
    }

    void *NextItem(int32_t *outIndex) override
    {
        if (m_next >= m_items.size())
            return nullptr;
        *outIndex = 0;
        // The pointer comes from a wrapper kept in m_items, so it must not be used as if it
        // outlived the next Reset.
        return m_items[m_next++].RawPointer();
    }

    ZrResult Alloc(void *item, int32_t, void *evaluation, void **outNode) override
    {
        InterfaceObject *spawned = m_nodes.Spawn(nullptr);
        ThrowIfFalse(spawned && spawned->object, ZR_E_FAILED);
        try {
            // The cast holds because m_nodes spawns AdderNode objects and nothing else.
            static_cast<AdderNode *>(spawned->object)->Bind(item, evaluation);
        } catch (...) {
            // A failed Bind must give the spawned object back before the error goes on, because
            // outNode hasn't been set and nobody else could release it.
            ReleaseObject(spawned);
            throw;
        }
        *outNode = spawned;
        return ZR_OK;
    }

    uint32_t TagCount() override { return 1; }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override
    {
        // The count is 1, so index 0 alone is answered; its tag ties this modifier to the adder
        // item type.
        if (index >= 1)
            return ZR_E_OUTOFRANGE;
        out->type = "modifier.typeList";
        out->info = kAdderType;
        return ZR_OK;
    }

private:
    CZrPolymorph<AdderNode> m_nodes;
    std::vector<CZrUser_Item> m_items;
    size_t m_next = 0;
};

} // namespace

void RegisterAdderModifier()
{
    AddServer("descmod.adderMod", MakeServerPolymorph<AdderModifier, CZrImpl_EvalModifier, CZrImpl_TagDescription>());
}

} // namespace descmod
