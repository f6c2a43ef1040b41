// The records of a canvas tree: shapes with their paths of knots and their named, typed styles.
//
//   ShapeNode shape;                                  // built bottom-up in a temporary
//   PathData path;
//   path.closed = 1;
//   path.knots.push_back({nullptr, 0.25, 0.5});
//   shape.paths.push_back(std::move(path));
//   shape.styles.emplace_back("lineWidth", 0.001, "distance");
//   root.children.push_back(std::move(shape));        // then the canvas attaches the tree
//
// A record's address is its identity (selection packets, shape and path objects, knot ids and
// events carry it), so nothing is appended to or removed from a tree once it is attached;
// back pointers are valid only after the canvas attached the finished tree. A style entry
// holds one reference on a host value made by the value service from its type name.
#pragma once

#include <zrsdk/wrappers.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace VectorTools::Data {

class Canvas;
struct ShapeNode;
struct PathData;

// Kinds a style value answers through IZrValue::Type; any other kind is an object value.
enum StyleKind : uint32_t { kNoValue = 0, kIntStyle = 1, kFloatStyle = 2, kStringStyle = 3 };

struct KnotData {
    PathData *path = nullptr;
    double x = 0.0;
    double y = 0.0;
};

struct PathData {
    std::vector<KnotData> knots;
    uint8_t closed = 0;            // 1 closed, 0 open
    ShapeNode *shape = nullptr;
};

class StyleEntry {
public:
    // An entry without a value.
    StyleEntry();
    StyleEntry(const char *name, int32_t value, const char *typeName);
    StyleEntry(const char *name, const char *value, const char *typeName);
    StyleEntry(const char *name, double value, const char *typeName);
    // Copies share the value object, each with its own reference.
    StyleEntry(const StyleEntry &) = default;
    StyleEntry(StyleEntry &&) noexcept = default;
    StyleEntry &operator=(StyleEntry &&) noexcept = default;
    StyleEntry &operator=(const StyleEntry &) = delete;

    // Takes the source's names and a value of its own with the same contents (a clone, else a
    // new value filled from the source); 0x80000000 for a null source or when no value results.
    ZrResult Assign(const StyleEntry *source);

    // Typed setters: a value of another kind is dropped and a new one made from the type name
    // (replaced first when given). Nothing is reported.
    void SetInt(int32_t value, const char *typeName = nullptr);
    void SetFlt(double value, const char *typeName = nullptr);
    void SetString(const char *value, const char *typeName = nullptr);

    void SetName(const char *name) { m_name = name ? name : ""; }
    const char *GetName() const { return m_name.c_str(); }
    const char *GetTypeName() const { return m_typeName.c_str(); }
    bool HasValue() const { return m_value.IsSet(); }
    // kNoValue without a value.
    uint32_t Kind() const;

    // 0x80000000 without a value.
    ZrResult GetType(uint32_t *kind, const char **typeName) const;
    ZrResult GetValue(CZrLocalizedObject &wrapper) const;
    int32_t GetInt() const;
    double GetFlt() const;
    ZrResult GetString(std::string &out) const;

    // One style record of the canvas stream.
    ZrResult Write(const CZrUser_BlockWrite &writer) const;
    ZrResult Read(const CZrUser_BlockRead &reader);

private:
    // Keeps a value of the expected kind, or makes one of the type name; false when none.
    bool PrepareValue(uint32_t kind, const char *typeName);
    bool CreateValue();

    std::string m_typeName;
    std::string m_name;
    CZrUser_Value m_value;
    vt_IZrValueService **m_valueService = nullptr;   // belongs to the service cache
};

struct ShapeNode {
    std::vector<PathData> paths;
    std::vector<ShapeNode> children;
    std::vector<StyleEntry> styles;   // destroyed first, then children, then paths
    ShapeNode *parent = nullptr;
    Canvas *canvas = nullptr;

    // Drops children and paths; the styles stay.
    void Clear();
};

// Appends deep copies of the source's paths, styles (values of their own) and children to the
// destination, after what it holds; the copies are not attached.
void CopyShapeNode(Canvas *canvas, const ShapeNode &source, ShapeNode &destination);

// A value's text, read through a buffer of 512 bytes doubled while the value says it is short.
ZrResult ReadValueText(const CZrLoc_Value &value, std::string &out);

} // namespace VectorTools::Data
