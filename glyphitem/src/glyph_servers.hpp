// The glyph item's behaviour: its channel, which items may link to it, and the modifier that
// publishes a view object of the linked mesh in "viewObjectChannel" at every evaluation.
#pragma once

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/meta_eval_modifier.hpp>
#include <zrsdk/meta_package.hpp>
#include <zrsdk/meta_schematic.hpp>

#include <string>

namespace ViewObject {

constexpr const char *kItemType = "glyphitem";
constexpr const char *kGraph = "glyphitem.graph";
constexpr const char *kModifier = "glyphitem.mod";
constexpr const char *kFactory = "glyphitem.viewObj";
constexpr const char *kChannel = "viewObjectChannel";
// The host's item type code of meshes.
constexpr uint32_t kMeshType = 4;

class Channels : public CZrChannels {
public:
    void DescribeChannels(CZrAttributeDesc &desc) override;
};

class Schematic : public CZrSchematicConnection {
public:
    bool AllowConnect(CZrUser_Item &from, CZrUser_Item &to) override;
};

class Modifier : public CZrEvalModifier {
public:
    void Bind(CZrUser_Item &item, uint32_t index) override;
    bool Validate() override;
    void Evaluate() override;

private:
    // The first item linked to ours through the graph; empty when there is none.
    CZrUser_Item Linked() const;

    CZrUser_Item m_item;
    std::string m_linked;
    bool m_hasLinked = false;
    uint32_t m_input = 0;
    uint32_t m_output = 0;
};

} // namespace ViewObject
