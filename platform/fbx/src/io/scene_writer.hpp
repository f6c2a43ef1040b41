// Turns a scene into a record tree (7.x layout) for the document writers. Internal to the
// exporter; object records of each family are built in object_writer.cpp.
#pragma once

#include <fbx/document/document.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace fbx::io {

struct WriteSettings
{
    std::uint32_t version = 7300;
    bool ascii = false;
};

class SceneWriter
{
public:
    SceneWriter(FbxScene &scene, const WriteSettings &settings);
    ~SceneWriter();
    doc::Document Build();

    const WriteSettings &Settings() const { return mSettings; }
    // File id of a written object (0 for the root node); -1 when it is not written.
    std::int64_t IdOf(const FbxObject *object) const;
    // Properties70 of `object`, leaving out values equal to `defaults` (its class template).
    void AddProperties(doc::Record &into, const FbxObject &object, const FbxObject *defaults) const;
    const FbxObject *TemplateOf(const FbxObject &object) const;

private:
    struct Entry
    {
        FbxObject *object;
        const char *recordName;  // "Model", "Geometry"...
        const char *className;   // class part of the name: "Model", "Geometry", "SubDeformer"...
        const char *templateName; // "FbxNode"..., or null
    };
    void Collect();
    doc::Record Header() const;
    // Every property of `object` (none for null), as a block.
    doc::Record PropertiesBlock(const FbxObject *object) const;
    doc::Record GlobalSettingsRecord() const;
    doc::Record Documents() const;
    doc::Record Definitions();
    doc::Record Objects() const;
    doc::Record Connections() const;
    doc::Record Takes() const;

    FbxScene &mScene;
    WriteSettings mSettings;
    std::vector<Entry> mEntries;
    std::unordered_map<const FbxObject *, std::int64_t> mIds;
    FbxManager *mTemplateManager;
    std::unordered_map<std::string, FbxObject *> mTemplates; // by template class name
};

// One object's record (name, values and children), or false when the object is not written.
doc::Record WriteObjectRecord(const SceneWriter &writer, FbxObject &object, const char *recordName,
                              const char *className, std::int64_t id);

} // namespace fbx::io
