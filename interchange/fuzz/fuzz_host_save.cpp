// The saver on random host scenes: a hierarchy of locators and meshes with awkward names, and
// meshes of any points (NaN and huge included), polygons of any size over any points, UV,
// normal and colour maps and material and part tags, saved at the version and encoding the
// first byte picks. A save may fail with a message; it may not crash, and a file it writes must
// read back.
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene_io.hpp>

#include <fbx/fbx.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float Coordinate()
    {
        switch (Byte() & 15) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return 1e30f;
        case 2: return -std::numeric_limits<float>::infinity();
        default: return (static_cast<int>(Byte()) - 128) / 16.0f;
        }
    }
    std::string Name()
    {
        static const char *const kPieces[] = {"", "a", "Cube", "\"q\"", "\xc3\xa9t\xc3\xa9", "a b", "~", "::", "\\",
                                              "Default", "x\ty"};
        std::string name;
        for (int n = Byte() & 3; n > 0; --n)
            name += kPieces[Byte() % (sizeof kPieces / sizeof *kPieces)];
        return name;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

void FillMesh(Bytes &in, orvo::scene::Mesh &mesh)
{
    using orvo::scene::fourCC;
    const int points = in.Byte() % 24;
    for (int p = 0; p < points; ++p)
        mesh.addPoint({in.Coordinate(), in.Coordinate(), in.Coordinate()});
    const int polygons = points ? in.Byte() % 16 : 0;
    for (int f = 0; f < polygons; ++f) {
        std::vector<std::uint32_t> corners;
        for (int k = 1 + in.Byte() % 6; k > 0; --k)
            corners.push_back(in.Byte() % static_cast<unsigned>(points));
        const std::uint32_t polygon = mesh.addPolygon(in.Byte() & 1 ? fourCC("FACE") : fourCC("PSUB"), corners);
        if (in.Byte() & 1)
            mesh.setPolygonTag(polygon, fourCC("MATR"), in.Name());
        if (in.Byte() & 1)
            mesh.setPolygonTag(polygon, fourCC("PART"), in.Name());
    }
    static const char *const kTypes[] = {"TXUV", "NORM", "RGBA", "RGB ", "TBAS", "SUBV"};
    for (int m = in.Byte() % 4; m > 0 && points; --m) {
        const orvo::scene::FourCC type = fourCC(kTypes[in.Byte() % 6]);
        const std::string name = in.Name();
        std::uint32_t existing = 0;
        if (mesh.findMap(type, name, existing))
            continue;   // the host keeps one map per type and name
        orvo::scene::VertexMap &map = mesh.addMap(type, name);
        for (int v = 0; v < points; ++v) {
            float values[6];
            for (float &x : values)
                x = in.Coordinate();
            if (in.Byte() & 1)
                map.setPoint(static_cast<std::uint32_t>(v), values);
        }
        for (std::uint32_t c = 0; c < mesh.cornerCount(); ++c) {
            float values[6];
            for (float &x : values)
                x = in.Coordinate();
            if ((in.Byte() & 3) == 0)
                map.setCorner(c, values);
        }
    }
}

void BuildScene(Bytes &in, orvo::scene::Scene &scene)
{
    const orvo::scene::ChannelAccess setup = scene.channels(orvo::scene::Action::Setup);
    std::vector<orvo::scene::Item *> items;
    for (int n = 1 + in.Byte() % 12; n > 0 && in.More(); --n) {
        const bool isMesh = in.Byte() & 1;
        orvo::scene::Item &item = scene.addItem(isMesh ? "mesh" : "locator");
        item.setName(in.Name());
        if (!items.empty() && (in.Byte() & 1))
            item.setParent(items[in.Byte() % items.size()]);
        if (isMesh)
            FillMesh(in, dynamic_cast<orvo::scene::Mesh &>(setup.object(item, scene.channelIndex(item, "mesh"))));
        items.push_back(&item);
    }
}

orvo::Host &SharedHost()
{
    static orvo::Host *host = [] {
        auto *h = new orvo::Host();   // lives for the process: the module stays loaded
        h->load(ORVO_INTERCHANGE_PATH);
        return h;
    }();
    return *host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    Bytes in(data, size);
    const std::uint8_t choice = in.Byte();
    orvo::Host &host = SharedHost();
    constexpr int kFormats[] = {0, 3, 4, 5};   // 2013, 2012, 2011, 2010
    host.userValues().assign("sceneio.fbx.save.format=" + std::to_string(kFormats[choice & 3]));
    host.userValues().assign("sceneio.fbx.save.exportToASCII=" + std::to_string((choice >> 2) & 1));
    host.userValues().assign("sceneio.fbx.save.polygonParts=" + std::to_string((choice >> 3) & 1));
    host.userValues().assign("sceneio.fbx.save.smoothingGroups=" + std::to_string((choice >> 4) & 1));
    host.userValues().assign("sceneio.fbx.save.tangentsBitangents=" + std::to_string((choice >> 5) & 1));

    orvo::HostScene scene;
    BuildScene(in, scene.model());
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("fuzz_host_save_" + std::to_string(::getpid()) + ".fbx");
    bool saved = false;
    try {
        orvo::saveScene(host, scene, out, {.saver = "fbx2013"});
        saved = true;
    } catch (const orvo::SceneIoError &) {
        // refused with a message: fine
    }
    if (saved) {
        fbx::FbxManager *manager = fbx::FbxManager::Create();
        auto *importer = fbx::FbxImporter::Create(manager, "");
        auto *back = fbx::FbxScene::Create(manager, "");
        if (!importer->Initialize(out.c_str()) || !importer->Import(back))
            std::abort();   // a file we wrote that we cannot read
        manager->Destroy();
    }
    std::error_code ec;
    std::filesystem::remove(out, ec);
    return 0;
}
