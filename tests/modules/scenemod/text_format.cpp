// The text scene format: a line parser with all four hooks, and a line format.
#include "scene_formats.hpp"

#include <zrsdk/file_format.hpp>
#include <zrsdk/file_parser.hpp>
#include <zrsdk/id4.hpp>
#include <zrsdk/scene_loader.hpp>
#include <zrsdk/scene_saver.hpp>
#include <zrsdk/this_module.hpp>

#include <cstring>
#include <map>
#include <string>

namespace scenemod {
namespace {

// Comments and blank lines are dropped, lines trimmed, and a trailing '\' joins the next.
class TextParser : public CZrLineParser {
public:
    // Reads and writes scenes as lines of plain words. The parser's hooks shape a line before the
    // loader sees it; each parse step takes one line, reads its first word as a verb and runs it
    // on the scene builder, so many statements depend on what earlier ones made current. The text
    // saver walks the scene, writes a line or more per item and lets the point and polygon
    // callbacks add the geometry, numbered per mesh. The sorted saver differs only in polygon
    // order, and the report saver writes a listing without the header that the loader asks for.
    bool IgnoreLine() override { return Line()[0] == '#'; }
    bool TrimWhiteSpace() override { return true; }
    bool SkipBlankLines() override { return true; }
    bool JoinNextLine() override
    {
        // An empty line must be caught first, since n - 1 would wrap around to a huge index.
        const size_t n = std::strlen(Line());
        if (n == 0 || Line()[n - 1] != '\\')
            return false;
        // The backslash is overwritten in the parser's own buffer, so "p 1 2 \" is cut to "p 1 2 "
        // before the next line is joined to it.
        Line()[n - 1] = '\0';
        return true;
    }

    // A token, or a quoted text with \" for its quotes.
    bool ReadText(std::string &out)
    {
        // The quote test below looks at a single character, so the blanks before the text have to
        // go first.
        SkipWhite();
        // A bare word counts as read only if it is not empty, so the end of the line gives false.
        if (Current() != '"')
            return ReadToken(out), !out.empty();
        out.clear();
        // The first Next steps over the opening quote. Only a backslash before a quote is dropped:
        // a\"b gives a"b, while a\b keeps its backslash and a\\b keeps both.
        for (Next(); Current() && Current() != '"'; Next()) {
            if (Current() == '\\') {
                Next();
                if (Current() != '"')
                    out += '\\';
                // A backslash as the last character of the line leaves nothing to add; the test
                // after the loop then fails the text.
                if (!Current())
                    break;
            }
            out += Current();
        }
        // The loop also stops at the end of the line, and a text without its closing quote is
        // refused.
        if (Current() != '"')
            return false;
        // Stepping over the closing quote lets the next read start at the following word.
        Next();
        return true;
    }
};

// TagList keeps only the pointer and the count, so the table must outlive the loader and the count
// passed must match its rows.
const TagRow kLoaderTags[] = {{"loader.classList", "scene2"}};

class TextLoader : public CZrSceneLoader, public TagList {
public:
    TextLoader() : TagList(kLoaderTags, 1) {}

    CZrFileParser *FileParser() override { return &m_parser; }

    bool RecognizeContents() override
    {
        std::string magic;
        uint32_t version = 0;
        // The reads run left to right and stop at the first failure: a line, the word "zscn", then
        // the version, which must be 1.
        return m_parser.ReadLine() && m_parser.ReadToken(magic) && magic == "zscn" && m_parser.ReadUnsigned(version) &&
               version == 1;
    }

    // Only steps over the line, whose content is judged in RecognizeContents, so that ParseStep
    // starts at the first statement.
    bool BeginParse() override { return m_parser.ReadLine(true); }   // the header

    bool ParseStep(ZrResult *rc) override
    {
        // Running out of lines is the normal end and leaves rc alone.
        if (!m_parser.ReadLine())
            return false;
        std::string verb;
        m_parser.ReadToken(verb);
        // A bad statement is reported through rc while the step still returns true, because false
        // means the end of the file.
        if (!Statement(verb))
            *rc = ZR_E_READ;
        return true;
    }

private:
    // Runs one verb, or hands it to Extended if it is not known here. Operands are read in line
    // order, and a missing one gives false before the builder is called. Words beyond those a verb
    // reads are ignored, so "p 1 2 3 4" adds the point 1 2 3.
    bool Statement(const std::string &verb)
    {
        CZrSceneBuilder &b = m_builder;
        std::string a, c;
        double x = 0, y = 0, z = 0;
        if (verb == "item") {
            if (!m_parser.ReadText(a) || !m_parser.ReadText(c))
                return false;
            // "scene" picks the item the builder already has, so it is not renamed below, but its
            // line must still hold a name.
            const uint32_t index = a == "scene" ? b.SceneItem() : a == "mesh" ? b.AddMesh(false) : b.AddItem(a.c_str());
            if (a != "scene")
                b.SetName(c.c_str());
            int32_t parent = -1;
            // The "-" of an item without a parent is not a number, so the read fails and no parent
            // is set.
            if (m_parser.ReadInt(parent))
                b.SetParent(static_cast<uint32_t>(parent));
            // Makes the item current, so that the statements after it, such as str or itag, apply
            // to it.
            b.SelectItem(index);
            return true;
        }
        if (verb == "p") {
            if (!m_parser.ReadDouble(x) || !m_parser.ReadDouble(y) || !m_parser.ReadDouble(z))
                return false;
            b.AddPoint(x, y, z);
            return true;
        }
        if (verb == "f") {
            if (!m_parser.ReadText(a))
                return false;
            b.BeginPolygon(StringToID4(a.c_str()));
            // The line carries no vertex count; reading goes on until no number follows, so "f
            // FACE 0 1 2" adds three vertices.
            for (uint32_t point = 0; m_parser.ReadUnsigned(point);)
                b.AddVertex(point);
            b.EndPolygon(false);
            return true;
        }
        if (verb == "tag") {
            uint32_t polygon = 0;
            if (!m_parser.ReadUnsigned(polygon) || !m_parser.ReadText(a) || !m_parser.ReadText(c))
                return false;
            // The polygon is named by its number in the mesh, counted from 0 in the order of the f
            // lines, as OnPolygon writes it.
            b.SetPolygonTag(polygon, StringToID4(a.c_str()), c.c_str());
            return true;
        }
        if (verb == "material") {
            if (!m_parser.ReadText(a))
                return false;
            b.AddMaterial(a.c_str());
            return true;
        }
        if (verb == "rough") {
            if (!m_parser.ReadDouble(x))
                return false;
            b.SetRoughness(x);
            return true;
        }
        if (verb == "str") {
            if (!m_parser.ReadText(a) || !m_parser.ReadText(c))
                return false;
            b.SetChannelString(a.c_str(), c.c_str());
            return true;
        }
        return Extended(verb);
    }

    // Statements for the rest of the builder: item tags, hints, transforms, vertex maps,
    // image maps and triangle surfaces.
    bool Extended(const std::string &verb)
    {
        CZrSceneBuilder &b = m_builder;
        std::string a, c;
        if (verb == "int") {
            int32_t value = 0;
            if (!m_parser.ReadText(a) || !m_parser.ReadInt(value))
                return false;
            b.SetChannelInt(a.c_str(), value);
            return true;
        }
        // Both verbs take two texts and differ only in the call: itag turns the first into a tag
        // type, hint uses it as a channel name.
        if (verb == "itag" || verb == "hint") {
            if (!m_parser.ReadText(a) || !m_parser.ReadText(c))
                return false;
            if (verb == "itag")
                b.SetTag(StringToID4(a.c_str()), c.c_str());
            else
                b.SetChannelHint(a.c_str(), c.c_str());
            return true;
        }
        if (verb == "xfrm") {
            int32_t kind = 0;
            double v[3];
            if (!m_parser.ReadInt(kind) || !m_parser.ReadDouble(v[0]) || !m_parser.ReadDouble(v[1]) ||
                !m_parser.ReadDouble(v[2]))
                return false;
            b.SetTransform(kind, v);
            return true;
        }
        if (verb == "vmap") {
            if (!m_parser.ReadText(a) || !m_parser.ReadText(c))
                return false;
            b.AddVertexMap(StringToID4(a.c_str()), c.c_str());
            return true;
        }
        if (verb == "pv" || verb == "dv") {
            uint32_t map = 0, point = 0, polygon = 0;
            // Only dv has a polygon on its line; for pv the third number is already the first
            // value.
            if (!m_parser.ReadUnsigned(map) || !m_parser.ReadUnsigned(point) ||
                (verb == "dv" && !m_parser.ReadUnsigned(polygon)))
                return false;
            // Values left out stay 0, so "pv 0 3 0.5 1" passes 0.5, 1, 0, 0. A fifth value is not
            // read.
            float values[4] = {};
            for (float &v : values)
                if (!m_parser.ReadFloat(v))
                    break;
            if (verb == "pv")
                b.SetPointMapValue(map, values, point);
            else
                b.SetMapValueIfDifferent(map, values, point, polygon);
            return true;
        }
        if (verb == "image") {
            std::string uv;
            if (!m_parser.ReadText(a) || !m_parser.ReadText(c) || !m_parser.ReadText(uv))
                return false;
            // A "-" becomes a null name, which stands for no UV map.
            b.AddImageMap(a.c_str(), c.c_str(), uv == "-" ? nullptr : uv.c_str());
            return true;
        }
        if (verb == "scene") {
            b.SelectItem(b.SceneItem());
            return true;
        }
        if (verb == "link") {
            uint32_t to = 0;
            if (!m_parser.ReadText(a) || !m_parser.ReadUnsigned(to))
                return false;
            b.AddLink(a.c_str(), to);
            return true;
        }
        if (verb == "derive" || verb == "select") {
            uint32_t index = 0;
            if (!m_parser.ReadUnsigned(index))
                return false;
            if (verb == "derive")
                b.AddDerivedItem(index);
            else
                b.SelectItem(index);
            return true;
        }
        if (verb == "xitem") {
            int32_t kind = 0;
            if (!m_parser.ReadInt(kind))
                return false;
            b.AddTransformItem(kind);
            return true;
        }
        if (verb == "xitemv") {
            int32_t kind = 0;
            double v[3];
            if (!m_parser.ReadText(a) || !m_parser.ReadInt(kind) || !m_parser.ReadDouble(v[0]) ||
                !m_parser.ReadDouble(v[1]) || !m_parser.ReadDouble(v[2]))
                return false;
            using Add = uint32_t (CZrSceneBuilder::*)(int32_t, const double *, void *);
            // The order of this table has to follow the letters, as the letter is turned into the
            // index: 'C' - 'A' is 2, the third form.
            const Add forms[] = {&CZrSceneBuilder::AddTransformItemA, &CZrSceneBuilder::AddTransformItemB,
                                 &CZrSceneBuilder::AddTransformItemC, &CZrSceneBuilder::AddTransformItemD};
            // This test guards the index below; the length is checked first, so a[0] is a real
            // letter and a word like "AB" is refused.
            if (a.size() != 1 || a[0] < 'A' || a[0] > 'D')
                return false;
            (b.*forms[a[0] - 'A'])(kind, v, nullptr);
            return true;
        }
        if (verb == "rgb") {
            double rgb[3];
            if (!m_parser.ReadText(a) || !m_parser.ReadDouble(rgb[0]) || !m_parser.ReadDouble(rgb[1]) ||
                !m_parser.ReadDouble(rgb[2]))
                return false;
            b.SetChannelRGB(a.c_str(), rgb);
            return true;
        }
        if (verb == "vec") {
            // Components by the builder's one look-up, each written where it was found.
            if (!m_parser.ReadText(a) || !m_parser.ReadText(c) || c.size() > 4)
                return false;
            int32_t channels[4];
            b.FindChannels(a.c_str(), c.c_str(), channels);
            for (std::size_t i = 0; i < c.size(); ++i) {
                // The value is read even when its channel was not found, so the later ones stay
                // matched to their components: with the second of three missing, "1 2 3" sets 1
                // and 3 and drops 2.
                double v = 0;
                if (!m_parser.ReadDouble(v))
                    return false;
                if (channels[i] >= 0)
                    b.SetChannelFloat(channels[i], v);
            }
            return true;
        }
        if (verb == "uchan") {
            // An integer user channel added outside the builder, as loaders add theirs.
            if (!m_parser.ReadText(a))
                return false;
            CZrUser_Item item;
            void *raw = nullptr;
            CZrUser_AddChannel add;
            // Each step needs the one before: the current item, its raw channel adder, then the
            // wrapper that takes it, and only then the new channel.
            if (!b.GetItem(item) || ZR_FAILED(item.ChannelAdd(&raw)) || !add.TakeFrom(raw) ||
                ZR_FAILED(add.NewChannel(a.c_str(), "integer")))
                return false;
            add.NewChannel(nullptr, nullptr);
            return true;
        }
        if (verb == "package" || verb == "clip") {
            if (!m_parser.ReadText(a))
                return false;
            if (verb == "package")
                b.AddPackage(a.c_str());
            else
                b.AddClip(a.c_str());
            return true;
        }
        if (verb == "selmap") {
            if (!m_parser.ReadText(a) || !m_parser.ReadText(c))
                return false;
            // A map that cannot be selected fails the line. The edge statement names no map and
            // uses this selection, so selmap must come before it.
            return b.SelectMap(StringToID4(a.c_str()), c == "-" ? nullptr : c.c_str());
        }
        if (verb == "poly" || verb == "edge") {
            uint32_t first = 0, second = 0, third = 0;
            // The numbers mean different things: poly reads map, point and polygon, while edge
            // reads its two end points and has no third number.
            if (!m_parser.ReadUnsigned(first) || !m_parser.ReadUnsigned(second) ||
                (verb == "poly" && !m_parser.ReadUnsigned(third)))
                return false;
            float values[4] = {};
            for (float &v : values)
                if (!m_parser.ReadFloat(v))
                    break;
            if (verb == "poly")
                b.SetPolygonMapValue(first, values, second, third);
            else
                b.SetEdgeMapValue(values, first, second);
            return true;
        }
        if (verb == "key") {
            double time = 0, value = 0;
            if (!m_parser.ReadText(a) || !m_parser.ReadDouble(time) || !m_parser.ReadDouble(value))
                return false;
            CZrUser_Envelope envelope;
            b.GetEnvelope(a.c_str(), envelope);
            CZrUser_Keyframe keys;
            void *raw = nullptr;
            // The key goes in through an enumerator made from the envelope, and a failure at any
            // of the three steps fails the line.
            return ZR_SUCCEEDED(envelope.Enumerator(&raw)) && keys.TakeFrom(raw) &&
                   ZR_SUCCEEDED(keys.AddKey(time, value));
        }
        if (verb == "surface") {
            // The true asks for a mesh that is to become a triangle surface; the p and f lines
            // after it fill it until tosurface converts it.
            b.AddMesh(true);
            return true;
        }
        if (verb == "tosurface")
            return b.ConvertToSurface() == 1;
        // An unknown verb ends up here, so a misspelt statement stops the load with a read error.
        return false;
    }

    TextParser m_parser;
};

const TagRow kSaverTags[] = {{"saver.outClass", "scene2"}, {"saver.dosType", "zscn"}};

// Writes every item in scene order; meshes with their points and polygons (in the host's
// order, or grouped by material for the sorted server).
class TextSaver : public CZrSceneSaver, public CZrLineFormat, public TagList {
public:
    explicit TextSaver(bool sorted = false) : TagList(kSaverTags, 2), m_sorted(sorted) {}

    CZrFileFormat *FileFormat() override { return this; }
    const char *TokenSeparator() override { return " "; }

    ZrResult SaveScene() override
    {
        // A saver object used twice must not find parents by the numbers of its earlier scene.
        m_index.Clear();
        WriteToken("zscn");
        WriteInt(1);
        EndLine();
        ScanStart(nullptr);
        for (int32_t index = 0; ScanNext(); ++index) {
            // Added before the item is written, so any child that follows finds its parent's
            // number; the first item is 0.
            m_index.Add(ItemIdent(), index);
            WriteItem();
        }
        return ZR_OK;
    }

    void OnPoint() override
    {
        double p[3] = {0, 0, 0};
        PointPosition(p);
        // The number is the point's place among this mesh's p lines. C++17 evaluates size() before
        // the key is inserted, so the first point gets 0, not 1.
        m_points[PointID()] = static_cast<int32_t>(m_points.size());
        WriteToken("p");
        WriteFloat(p[0]);
        WriteFloat(p[1]);
        WriteFloat(p[2]);
        EndLine();
    }

    void OnPolygon() override
    {
        // Counts polygons as they are written, not as the host stores them, so the tag line below
        // names the right f line in the sorted order too.
        const int32_t index = m_polygonCount++;
        WriteToken("f");
        // The type goes out as its text form, which the loader turns back with StringToID4.
        WriteTokenString(ID4ToString(PolygonType()));
        // Uses the numbers from OnPoint, so the mesh's points must have been written first.
        for (int32_t i = 0, n = PolygonVertexCount(); i < n; ++i)
            WriteInt(m_points[PolygonVertex(i)]);
        EndLine();
        // A polygon without a material tag gets no tag line.
        if (const char *material = PolygonTag(StringToID4("MATR"))) {
            WriteToken("tag");
            WriteInt(index);
            WriteToken("MATR");
            WriteText(material);
            EndLine();
        }
    }

private:
    // An empty text still takes its place on the line.
    void WriteText(const char *text)
    {
        // The loader's ReadText fails on a missing word but takes a pair of quotes as an empty
        // text, so an unnamed item still has its name field and the parent stays in its place.
        if (text && *text)
            WriteQuoted(text);
        else
            WriteToken("\"\"");
    }

    void WriteItem()
    {
        const std::string type = ItemTypeName() ? ItemTypeName() : "?";
        WriteToken("item");
        WriteTokenString(type);
        WriteText(ItemName());
        // Only a parent already written has a number; without one the "-" makes the loader skip
        // SetParent.
        if (const int32_t parent = m_index.ParentOf(*this); parent >= 0)
            WriteInt(parent);
        else
            WriteToken("-");
        EndLine();
        // The lines from here on follow the item line because the loader applies them to the item
        // just made current.
        if (type == "mask") {
            WriteToken("str");
            WriteToken("ptag");
            WriteText(ChannelString("ptag"));
            EndLine();
        }
        if (type == "advancedMaterial") {
            WriteToken("rough");
            WriteFloat(SpecularExponent());
            EndLine();
        }
        if (type == "mesh") {
            // Point and polygon numbers start again at 0 in each mesh, and the points go out first
            // because OnPolygon looks their numbers up.
            m_points.clear();
            m_polygonCount = 0;
            EnumPoints();
            EnumPolygons(0, m_sorted);
        }
    }

    bool m_sorted;
    ItemNumbers m_index;
    std::map<ZrPointID, int32_t> m_points;    // points of the mesh being written
    int32_t m_polygonCount = 0;
};

// Lists what the walker reads of each item besides geometry: visibility and item tags,
// vertex-map values, triangle-surface points, and the render item's shader tree with each
// texture's clip and locator.
class ReportSaver : public CZrSceneSaver, public CZrLineFormat, public TagList {
public:
    ReportSaver() : TagList(kSaverTags, 2) {}

    CZrFileFormat *FileFormat() override { return this; }
    const char *TokenSeparator() override { return " "; }

    ZrResult SaveScene() override
    {
        ScanStart(nullptr);
        while (ScanNext()) {
            // Copied, because SelectTransformItem further down moves the walker to another item
            // while the tests after it still need this type.
            const std::string type = Text(ItemTypeName());
            WriteTokenString(type);
            WriteToken(IsVisible() ? "visible" : "hidden");
            for (int32_t i = 0, n = ItemTagCount(); i < n; ++i) {
                // This is the tag's type and hides the item's type inside the loop.
                uint32_t type = 0;
                const char *text = ItemTagByIndex(i, &type);
                WriteTokenString(ID4ToString(type) + "=" + (text ? text : ""));
            }
            if (type == "advancedMaterial") {
                double rgb[3];
                ChannelRGB("diffCol", rgb);
                WriteToken("diffCol");
                for (double v : rgb)
                    WriteFloat(v);
            }
            if (type == "mesh" || type == "meshInst") {
                WriteToken("edges");
                WriteInt(EdgeCount());
            }
            // An instance's points are counted only once the mesh has been evaluated.
            if (type == "meshInst" && EvaluateMesh(0.0)) {
                WriteToken("evaluated");
                WriteInt(PointCount());
            }
            if (type == "rotation") {
                char order[16];
                ChannelIntText("order", order, sizeof order);
                WriteToken("order");
                WriteToken(order);
            }
            // After the selection ItemTypeName answers for the transform item, so this prints that
            // item's type and not the one the line began with.
            if (HasTransformItem(2) && SelectTransformItem(2))
                WriteTokenString(std::string("at ") + Text(ItemTypeName()));
            EndLine();
            // Set anew for each item, so a mesh's choice does not carry over to a surface or
            // instance. A mesh with no such map lists no points at all.
            m_uv = type == "mesh" && SelectMap(StringToID4("TXUV"), nullptr);
            if (m_uv || type == "triSurf" || type == "meshInst")
                EnumPoints();
        }
        // Masks with a tag are listed only for that tag.
        for (bool more = ShaderTreeStart("wood", nullptr); more && ShaderTreeNext();) {
            WriteToken("shader");
            WriteToken(Text(ItemTypeName()));
            // SelectClip moves the walker on to the texture's clip, so the same ItemTypeName call
            // now gives the clip's type, and the file name is read from the clip.
            if (SelectClip()) {
                WriteToken(Text(ItemTypeName()));
                WriteToken(Text(ChannelString("filename")));
            }
            EndLine();
        }
        return ZR_OK;
    }

    static const char *Text(const char *text) { return text ? text : "?"; }

    bool m_uv = false;   // points are written as their UV values

    void OnPoint() override
    {
        WriteToken("  p");
        float values[4] = {};
        // A point without a value in the selected map falls back to its position, so one mesh can
        // list lines of two numbers and lines of three.
        if (m_uv && PointMapValue(values)) {
            WriteFloat(values[0]);
            WriteFloat(values[1]);
        } else {
            // These values are printed as they are if PointPosition fills nothing in.
            double p[3] = {-1, -1, -1};
            PointPosition(p);
            WriteFloat(p[0]);
            WriteFloat(p[1]);
            WriteFloat(p[2]);
        }
        EndLine();
    }
};

class SortedTextSaver : public TextSaver {
public:
    // MakeServerPolymorph is given only a type, so the sorted flag is fixed here by a constructor
    // that takes no arguments.
    SortedTextSaver() : TextSaver(true) {}
};

} // namespace

void RegisterTextFormat()
{
    // The loader and the plain saver share one name and are told apart by their server kind; the
    // other two savers need names of their own.
    AddServer("zscn", MakeServerPolymorph<TextLoader, CZrImpl_Loader, CZrImpl_TagDescription>());
    AddServer("zscn", MakeServerPolymorph<TextSaver, CZrImpl_Saver, CZrImpl_TagDescription>());
    AddServer("zscn.sorted", MakeServerPolymorph<SortedTextSaver, CZrImpl_Saver, CZrImpl_TagDescription>());
    AddServer("zscn.report", MakeServerPolymorph<ReportSaver, CZrImpl_Saver, CZrImpl_TagDescription>());
}

} // namespace scenemod
