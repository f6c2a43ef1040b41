// "metamod.marker" and "metamod.sim", declared in the module's meta tree.
#include "metamod.hpp"

#include <zrsdk/meta_eval_modifier.hpp>
#include <zrsdk/meta_package.hpp>
#include <zrsdk/meta_view_item.hpp>

namespace metamod {
namespace {

// Size stays as it is while the marker is locked.
class SizeUI : public CZrChannelUIHandler {
public:
    bool Enabled(CZrUser_Item &item, CZrUser_ChannelRead &read, CZrUser_Message &message) override
    {
        // locked starts at 0, so an item or read face that is not set, or a failed look-up, leaves
        // the channel enabled.
        int32_t channel = -1, locked = 0;
        if (item.IsSet() && read.IsSet() && ZR_SUCCEEDED(item.ChannelLookup("locked", &channel)))
            read.Integer(item.RawPointer(), channel, &locked);
        if (!locked)
            return true;
        if (message.IsSet()) {
            message.SetMessage("common", nullptr, 2020);
            message.SetArgumentString(1, "the marker is locked");
        }
        return false;
    }
};

class MarkerChannels : public CZrChannels {
public:
    void DescribeChannels(CZrAttributeDesc &desc) override
    {
        // The calls that follow an Add name no channel themselves: they apply to the one added
        // last. Moving AddDependency below the next Add would tie the dependency to "locked"
        // instead of "side".
        desc.Add("side", "float");
        desc.SetDefaultFloat(1.0);
        desc.SetChannelUI(new SizeUI);
        desc.AddDependency("locked", nullptr);
        desc.Add("locked", "integer");
        desc.SetDefaultInt(0);
        desc.Add("steps", "float");
        desc.Add("total", "integer");
    }
};

double ReadSize(CZrUser_Item &item, CZrUser_ChannelRead &read)
{
    int32_t channel = -1;
    // The same value as the channel's default, so a marker whose side cannot be looked up is still
    // drawn at size 1.
    double size = 1.0;
    if (item.IsSet() && read.IsSet() && ZR_SUCCEEDED(item.ChannelLookup("side", &channel)))
        read.Double(item.RawPointer(), channel, &size);
    return size;
}

// A square of that side around the given point, and the point itself.
class MarkerDraw : public CZrViewItem3D {
public:
    void Draw(CZrUser_Item &item, CZrUser_ChannelRead &read, CZrUser_StrokeDraw &draw, int32_t,
              CZrVector3d *at) override
    {
        // Half the side, as the corners lie on both sides of the point: side 2 gives h = 1 and
        // corners from -1 to 1.
        const double h = ReadSize(item, read) / 2;
        const double orange[3] = {1.0, 0.5, 0.0};
        ThrowIfFailed(draw.SetColor(orange, 1.0));
        ThrowIfFailed(draw.BeginStrokes(3));
        for (const auto &corner : {CZrVector3d(-h, -h, 0), CZrVector3d(h, -h, 0), CZrVector3d(h, h, 0), CZrVector3d(-h, h, 0)})
            ThrowIfFailed(draw.Vertex((*at + corner).Data()));
        // A second stroke, so that the centre point does not become a fifth corner of the square.
        ThrowIfFailed(draw.BeginStrokes(0));
        ThrowIfFailed(draw.Vertex(at->Data()));
    }
};

class MarkerAssets : public CZrInstanceAssets {
public:
    void CollectAssets(CZrUser_Item &) override
    {
        AddAsset("texture", "image", "marker.png", true);
        AddAsset("notes", "text", nullptr, false);
    }
    std::string AssetText(CZrUser_Item &, int32_t value) override { return "asset " + std::to_string(value); }
    void AssetAction(CZrUser_Item &, void *, void *) override {}
};

// The two bases meet in m_total: Prepare clears it, each Advance adds to it, and Evaluate only
// writes out what has been gathered so far.
class SimModifier : public CZrEvalModifier, public CZrSimulation {
public:
    void Bind(CZrUser_Item &item, uint32_t) override
    {
        // The order of these two calls fixes the indexes used below: 0 for ReadFloat on side, 1
        // for WriteFloat on steps.
        AddChannel(item, "side", kZrModeInput);
        AddChannel(item, "steps", kZrModeOutput);
    }
    void Evaluate() override { ThrowIfFailed(WriteFloat(1, m_total)); }

    double TimeStep() override { return 0.25; }
    void Prepare(void *, void *) override { m_total = 0.0; }
    // The size at the step's time, as the host evaluates it then.
    void Advance(void *, void *) override
    {
        double size = 0.0;
        ThrowIfFailed(ReadFloat(0, &size));
        // Weighted by the step length, so side 2 adds 2 * 0.25 = 0.5 in one step.
        m_total += size * TimeStep();
    }

private:
    double m_total = 0.0;
};

class Root : public CZrMetaRoot {
public:
    Root() { SetType("(root)"); }
    int32_t Prepare() override;
};

// The nodes are linked by address in Root::Prepare, so they have static storage and outlive that
// call.
CZrMeta_Channels<MarkerChannels> channelsMeta;
CZrMeta_Package<CZrPackage> markerMeta(kMarkerType);
CZrMeta_ViewItem3D<MarkerDraw> drawMeta;
CZrMeta_InstanceAssets<MarkerAssets> assetsMeta;
CZrMeta_EvalModifier<SimModifier> simMeta("metamod.sim");
Root rootMeta;

int32_t Root::Prepare()
{
    // A parent here means that the tree has been linked already; a repeated call must not add the
    // same nodes again.
    if (channelsMeta.Parent())
        return 0;
    AddChild(&channelsMeta);
    markerMeta.SetSupertype("locator");
    markerMeta.AddChild(&drawMeta);
    markerMeta.AddChild(&assetsMeta);
    drawMeta.SetTestAnswer(true);
    simMeta.AddSimulation();
    AddChild(&markerMeta);
    AddChild(&simMeta);
    return 0;
}

} // namespace
} // namespace metamod
