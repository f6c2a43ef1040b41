// Small FBX scenes with materials and textures, made in code and written by the FBX component,
// and what the host holds of them after a load: masks, materials, image maps, clips and
// texture locators, read back by name and channel.
//
//   MaterialScene file;
//   fbx::FbxNode *quad = file.AddQuad("Quad");
//   fbx::FbxSurfacePhong *red = file.AddMaterial(quad, "Red");
//   file.Write(dir / "red.fbx");
//   orvo::HostScene scene;  interchange_test::LoadScene(SharedHost(), scene, dir / "red.fbx", {});
//   orvo::scene::Item *material = MaterialOf(scene.model(), "Red");
#pragma once

#include "held_load_options.hpp"
#include "loaded_scene.hpp"

#include <fbx/fbx.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace interchange_test {

class MaterialScene {
public:
    MaterialScene() : manager(fbx::FbxManager::Create()), scene(fbx::FbxScene::Create(manager, "")) {}
    ~MaterialScene() { manager->Destroy(); }
    MaterialScene(const MaterialScene &) = delete;
    MaterialScene &operator=(const MaterialScene &) = delete;

    // One quad with a UV set of that name (none when empty) and one material slot per added
    // material, all on polygon 0 unless the slots say otherwise.
    fbx::FbxNode *AddQuad(const char *name, const char *uvSet = "UVMain")
    {
        fbx::FbxMesh *mesh = fbx::FbxMesh::Create(scene, name);
        mesh->InitControlPoints(4);
        const double p[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
            mesh->SetControlPointAt(fbx::FbxVector4(p[i][0], p[i][1], 0, 0), i);
        mesh->BeginPolygon();
        for (int v = 0; v < 4; ++v)
            mesh->AddPolygon(v);
        mesh->EndPolygon();
        if (*uvSet) {
            auto *uv = mesh->CreateElementUV(uvSet);
            uv->SetMappingMode(fbx::FbxLayerElement::eByControlPoint);
            uv->SetReferenceMode(fbx::FbxLayerElement::eDirect);
            for (const auto &q : p)
                uv->GetDirectArray().Add(fbx::FbxVector2(q[0], q[1]));
        }
        auto *slots = mesh->CreateElementMaterial();
        slots->SetMappingMode(fbx::FbxLayerElement::eAllSame);
        slots->SetReferenceMode(fbx::FbxLayerElement::eIndexToDirect);
        slots->GetIndexArray().Add(0);
        fbx::FbxNode *node = fbx::FbxNode::Create(scene, name);
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        return node;
    }

    fbx::FbxSurfacePhong *AddMaterial(fbx::FbxNode *node, const char *name)
    {
        auto *material = fbx::FbxSurfacePhong::Create(manager, name);
        node->AddMaterial(material);
        return material;
    }

    fbx::FbxFileTexture *AddTexture(const char *name, const std::string &file)
    {
        auto *texture = fbx::FbxFileTexture::Create(manager, name);
        texture->SetFileName(file.c_str());
        return texture;
    }

    // Binary, the component's newest version.
    void Write(const std::filesystem::path &path)
    {
        fbx::FbxIOPluginRegistry *registry = manager->GetIOPluginRegistry();
        int writer = -1;
        for (int i = 0; i < registry->GetWriterFormatCount(); ++i)
            if (registry->WriterIsFBX(i) &&
                std::string_view(registry->GetWriterFormatDescription(i)).find("binary") != std::string_view::npos)
                writer = i;
        fbx::FbxExporter *exporter = fbx::FbxExporter::Create(manager, "");
        ASSERT_TRUE(exporter->Initialize(path.string().c_str(), writer, manager->GetIOSettings()));
        ASSERT_TRUE(exporter->Export(scene)) << exporter->GetLastErrorString();
        exporter->Destroy();
    }

    fbx::FbxManager *manager;
    fbx::FbxScene *scene;
};

inline void SetColour(fbx::FbxObject *object, const char *property, double r, double g, double b)
{
    object->FindProperty(property).Set(fbx::FbxDouble3(r, g, b));
}

// --- What the host holds ------------------------------------------------------------------

inline orvo::scene::Item *MaskOf(const orvo::scene::Scene &model, std::string_view tag)
{
    const auto setup = model.channels(orvo::scene::Action::Setup);
    for (const auto &item : model.items())
        if (model.isA(*item, "mask") && tag == setup.readString(*item, model.channelIndex(*item, "ptag")))
            return item.get();
    return nullptr;
}

inline orvo::scene::Item *MaterialOf(const orvo::scene::Scene &model, std::string_view tag)
{
    orvo::scene::Item *mask = MaskOf(model, tag);
    if (mask)
        for (orvo::scene::Item *child : mask->children())
            if (model.isA(*child, "advancedMaterial"))
                return child;
    return nullptr;
}

inline std::vector<orvo::scene::Item *> ImageMapsOf(const orvo::scene::Scene &model, std::string_view tag)
{
    std::vector<orvo::scene::Item *> out;
    if (orvo::scene::Item *mask = MaskOf(model, tag))
        for (orvo::scene::Item *child : mask->children())
            if (model.isA(*child, "imageMap"))
                out.push_back(child);
    return out;
}

inline double ReadDouble(const orvo::scene::Scene &model, const orvo::scene::Item &item, std::string_view channel)
{
    return model.channels(orvo::scene::Action::Setup).readDouble(item, model.channelIndex(item, channel));
}

inline int ReadInt(const orvo::scene::Scene &model, const orvo::scene::Item &item, std::string_view channel)
{
    return model.channels(orvo::scene::Action::Setup).readInt(item, model.channelIndex(item, channel));
}

inline std::string ReadString(const orvo::scene::Scene &model, const orvo::scene::Item &item, std::string_view channel)
{
    const char *text = model.channels(orvo::scene::Action::Setup).readString(item, model.channelIndex(item, channel));
    return text ? text : "";
}

// Whether the loader wrote the channel (a channel left alone keeps only its default).
inline bool Written(const orvo::scene::Item &item, std::string_view channel)
{
    std::uint32_t index = 0;
    return item.findChannel(channel, index) && item.slot(index).setup.has_value();
}

// Entries of a log subsystem whose text contains the piece, at any depth.
inline int CountLogged(const orvo::Host &host, const char *subsystem, std::string_view piece)
{
    int count = 0;
    const auto visit = [&](const auto &self, const orvo::LogEntry &entry) -> void {
        if (entry.text.find(piece) != std::string::npos)
            ++count;
        for (const auto &child : entry.children)
            self(self, *child);
    };
    for (const auto &entry : host.services().log.entries(subsystem))
        visit(visit, *entry);
    return count;
}

} // namespace interchange_test
