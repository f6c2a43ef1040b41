// The scene test module's two formats, loaded and saved through the library's bases.
//
// Text ("zscn"): a header line "zscn 1", then one statement per line ('#' comments, blank
// lines and surrounding white space ignored, a trailing '\' continues a line):
//   item <type> <name> <parent index or ->   a new item (a "mesh" starts a mesh, "scene"
//                                            finds the scene's own item)
//   p <x> <y> <z>                            a point of the mesh being built
//   f <type> <point>...                      a polygon
//   tag <polygon> <tag type> <text>          a polygon tag
//   material <polygon tag>                   a mask and a material under the render item
//   rough <exponent>                         the current material's roughness
//   str <channel> <text>                     a text channel of the current item
//   int <channel> <value>                    an integer channel of the current item
//   hint <channel> <text>                    an integer channel by its hint text
//   itag <tag type> <text>                   a tag of the current item
//   xfrm <kind> <x> <y> <z>                  a transform vector of the current locator
//   vmap <type> <name>                       a vertex map of the mesh being built
//   pv <map> <point> <values>...             a point's value in a map
//   dv <map> <point> <polygon> <values>...   a polygon's value where it differs
//   image <file> <effect> <uv map or ->      an image map under the last material
//   scene | select <index> | derive <index>  the scene item, an item, a copy made current
//   link <graph> <index>                     a link from the current item
//   xitem <kind>                             a transform item of the current locator
//   xitemv <A-D> <kind> <x> <y> <z>          the same with its vector, by each of the four forms
//   rgb <channel> <r> <g> <b>                a colour channel
//   package <name> | clip <file>             a package of the current item; an image clip
//   selmap <type> <name or ->                selects a map for edge values
//   poly <map> <point> <polygon> <values>... a polygon's value
//   edge <point a> <point b> <values>...     an edge's value in the selected map
//   key <channel> <time> <value>             a key in the channel's envelope
//   surface, then points and polygons, then tosurface: a triangle surface
// Names and texts holding blanks are quoted, with \" for a quote.
//
// Binary ("zscb"): the text "ZSCB", then per item its type and name texts, its parent
// index (-1 none), its point count and points (three floats each), its polygon count and
// polygons (type, vertex count, point indexes), all 32-bit; an empty type text ends it.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/scene_saver.hpp>

#include <map>
#include <string>

#include <cstdint>

namespace scenemod {

// A server face listing a fixed table of tags.
struct TagRow {
    const char *key;
    const char *value;
};

class TagList : public CZrImpl_TagDescription {
public:
    TagList(const TagRow *rows, uint32_t count) : m_rows(rows), m_count(count) {}
    uint32_t TagCount() override { return m_count; }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override
    {
        if (index >= m_count)
            return ZR_E_OUTOFRANGE;
        out->type = m_rows[index].key;
        out->info = m_rows[index].value;
        return ZR_OK;
    }

private:
    const TagRow *m_rows;
    uint32_t m_count;
};

// Items numbered in the order a saver writes them, so parents are written by number.
class ItemNumbers {
public:
    void Clear() { m_numbers.clear(); }
    void Add(const std::string &ident, int32_t number) { m_numbers[ident] = number; }
    // The number of the walker's current item's parent; -1 when it has none written yet.
    int32_t ParentOf(const CZrSceneSaver &saver) const
    {
        CZrUser_Item item, parent;
        const char *ident = nullptr;
        if (!saver.GetItemObject(item) || !item.GetParent(parent) || ZR_FAILED(parent.Ident(&ident)) || !ident)
            return -1;
        const auto found = m_numbers.find(ident);
        return found == m_numbers.end() ? -1 : found->second;
    }

private:
    std::map<std::string, int32_t> m_numbers;
};

void RegisterTextFormat();
void RegisterBinaryFormat();

} // namespace scenemod
