// The binary scene format: the binary parser and the binary format.
#include "scene_formats.hpp"

#include <zrsdk/file_format.hpp>
#include <zrsdk/file_parser.hpp>
#include <zrsdk/scene_loader.hpp>
#include <zrsdk/scene_saver.hpp>
#include <zrsdk/this_module.hpp>

#include <map>
#include <string>
#include <vector>

namespace scenemod {
namespace {

// Reads and writes scenes as one flat run of texts and 32-bit values. The loader knows a file by
// its leading text, then each parse step rebuilds one whole item through the scene builder, points
// before polygons, until an empty type text stops it. The saver walks the scene once, numbering
// items as it goes, and its point and polygon callbacks write the geometry while the walk stands
// on a mesh. Nothing in the file labels a field, so both sides must keep the same order.
constexpr uint32_t kNameRoom = 256;
constexpr int32_t kMaxCount = 1 << 20;   // no file of this format is larger; a count past it is damage

const TagRow kLoaderTags[] = {{"loader.classList", "scene2"}};

class BinaryLoader : public CZrSceneLoader, public TagList {
public:
    BinaryLoader() : TagList(kLoaderTags, 1) {}

    CZrFileParser *FileParser() override { return &m_parser; }

    bool RecognizeContents() override
    {
        // The length is tested before the read, so the text and its terminator fit the eight
        // bytes.
        char magic[8] = {};
        return m_parser.StringLength() == 4 && m_parser.ReadString(magic, sizeof magic) &&
               std::string(magic) == "ZSCB";
    }

    // Reading the magic again leaves the parser at the first item's type text, where ParseStep
    // begins.
    bool BeginParse() override { return RecognizeContents(); }

    // One item per step.
    bool ParseStep(ZrResult *rc) override
    {
        char type[kNameRoom], name[kNameRoom];
        // The saver's closing empty text ends the load here with rc untouched; damage further on
        // sets rc and returns true instead.
        if (!ReadText(type) || !type[0])
            return false;
        int32_t parent = -1, points = 0, polygons = 0;
        if (!ReadText(name) || !m_parser.ReadInt(parent) || !m_parser.ReadInt(points) || points < 0 ||
            points > kMaxCount) {
            *rc = ZR_E_READ;
            return true;
        }
        const std::string t = type;
        const uint32_t index = t == "mesh" ? m_builder.AddMesh(false) : m_builder.AddItem(type);
        m_builder.SetName(name);
        // The number is the parent's place in the file, used as a builder index; the saver's -1
        // leaves the item without a parent.
        if (parent >= 0)
            m_builder.SetParent(static_cast<uint32_t>(parent));
        m_builder.SelectItem(index);
        for (int32_t i = 0; i < points; ++i) {
            float xyz[3];
            if (!m_parser.ReadFloat(xyz[0]) || !m_parser.ReadFloat(xyz[1]) || !m_parser.ReadFloat(xyz[2])) {
                *rc = ZR_E_READ;
                return true;
            }
            m_builder.AddPoint(xyz);
        }
        if (!m_parser.ReadInt(polygons) || polygons < 0 || polygons > kMaxCount) {
            *rc = ZR_E_READ;
            return true;
        }
        for (int32_t i = 0; i < polygons; ++i) {
            uint32_t polygonType = 0;
            int32_t count = 0;
            if (!m_parser.ReadUnsigned(polygonType) || !m_parser.ReadInt(count) || count < 0 || count > kMaxCount) {
                *rc = ZR_E_READ;
                return true;
            }
            m_builder.BeginPolygon(polygonType);
            for (int32_t v = 0; v < count; ++v) {
                uint32_t point = 0;
                if (!m_parser.ReadUnsigned(point)) {
                    *rc = ZR_E_READ;
                    return true;
                }
                m_builder.AddVertex(point);   // a bad index fails the builder
            }
            m_builder.EndPolygon(false);
        }
        return true;
    }

private:
    // Names longer than the room are damage, not cut.
    bool ReadText(char *out)
    {
        // A text of 255 characters still fits with its terminator, 256 is refused. The buffer must
        // hold kNameRoom bytes.
        if (m_parser.StringLength() >= kNameRoom)
            return false;
        return m_parser.ReadString(out, kNameRoom);
    }

    CZrBinaryParser m_parser;
};

const TagRow kSaverTags[] = {{"saver.outClass", "scene2"}, {"saver.dosType", "zscb"}};

class BinarySaver : public CZrSceneSaver, public CZrBinaryFormat, public TagList {
public:
    BinarySaver() : TagList(kSaverTags, 2) {}

    CZrFileFormat *FileFormat() override { return this; }

    ZrResult SaveScene() override
    {
        m_index.Clear();
        WriteString("ZSCB");
        ScanStart(nullptr);
        for (int32_t index = 0; ScanNext(); ++index) {
            // Numbered before its children come up, so they can find it; a parent not yet walked
            // is written as -1.
            m_index.Add(ItemIdent(), index);
            const char *type = ItemTypeName();
            const char *name = ItemName();
            WriteString(type ? type : "?");
            WriteString(name ? name : "");
            WriteInt(m_index.ParentOf(*this));
            const bool mesh = type && std::string(type) == "mesh";
            // The loader reads exactly this many points next, so the count must match the OnPoint
            // calls. Other items write 0 for both counts.
            WriteInt(mesh ? PointCount() : 0);
            m_points.clear();
            if (mesh)
                EnumPoints();
            WriteInt(mesh ? PolygonCount() : 0);
            if (mesh)
                EnumPolygons(0, false);
        }
        WriteString("");
        return ZR_OK;
    }

    void OnPoint() override
    {
        float p[3] = {0, 0, 0};
        PointPositionFloat(p);
        // The right side is evaluated first in C++17, so size() does not count the new entry: the
        // first point gets 0, the third 2.
        m_points[PointID()] = static_cast<int32_t>(m_points.size());
        for (float v : p)
            WriteFloat(v);
    }

    void OnPolygon() override
    {
        WriteInt2(PolygonType());
        const int32_t n = PolygonVertexCount();
        WriteInt(n);
        // Vertices go out as the numbers OnPoint gave, so EnumPoints has to run before
        // EnumPolygons.
        for (int32_t i = 0; i < n; ++i)
            WriteInt(m_points[PolygonVertex(i)]);
    }

private:
    ItemNumbers m_index;
    std::map<ZrPointID, int32_t> m_points;
};

} // namespace

void RegisterBinaryFormat()
{
    AddServer("zscb", MakeServerPolymorph<BinaryLoader, CZrImpl_Loader, CZrImpl_TagDescription>());
    AddServer("zscb", MakeServerPolymorph<BinarySaver, CZrImpl_Saver, CZrImpl_TagDescription>());
}

} // namespace scenemod
