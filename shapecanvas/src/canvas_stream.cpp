/*
 * Writes and reads shape nodes as matching sequences of typed blocks. Both walks go through paths,
 * styles and children in the same order, and each list is preceded by its count. Check and ReadOne
 * turn failed or empty block operations into thrown codes, so the walks need no error paths of
 * their own. A style stores its names before its value, because the reader must create the value
 * from the type name before it can tell how the contents are stored.
 */
#include "canvas_stream.hpp"

#include <zrsdk/result.hpp>

namespace VectorTools::Data {
namespace {

void Check(ZrResult code)
{
    if (ZR_FAILED(code))
        throw code;
}

void WriteCount(const CZrUser_BlockWrite &writer, size_t count)
{
    const int32_t value = static_cast<int32_t>(count);
    Check(writer.WriteInts(&value, 1u));
}

void WriteDouble(const CZrUser_BlockWrite &writer, double value)
{
    Check(writer.WriteDoubles(&value, 1u));
}

// One value per block: a reader that hands back none without failing is out of step with
// the writer.
template <class Read>
void ReadOne(Read &&read)
{
    uint32_t count = 0;
    Check(read(&count));
    if (count != 1)
        throw ZrResult(ZR_E_READ);
}

// A negative stored count turns into a huge one: -1 becomes 4294967295, and the loop over it runs
// until a block read throws.
uint32_t ReadCount(const CZrUser_BlockRead &reader)
{
    int32_t value = 0;
    ReadOne([&](uint32_t *read) { return reader.ReadInts(&value, 1u, read); });
    return static_cast<uint32_t>(value);
}

double ReadDouble(const CZrUser_BlockRead &reader)
{
    double value = 0.0;
    ReadOne([&](uint32_t *read) { return reader.ReadDoubles(&value, 1u, read); });
    return value;
}

// Entries without a value write no record, so they are left out of the count.
size_t StoredStyleCount(const ShapeNode &node)
{
    size_t count = 0;
    for (const StyleEntry &style : node.styles)
        count += style.HasValue() ? 1 : 0;
    return count;
}

} // namespace

// Pieces are joined until the reader no longer reports more. ZR_BLOCK_MORE passes Check, so it
// counts as a success code.
std::string ReadStreamText(const CZrUser_BlockRead &reader)
{
    std::string text;
    char buffer[128];
    for (;;) {
        uint32_t count = 0;
        const ZrResult code = reader.ReadString(buffer, 128u, 5, &count);
        Check(code);
        // The count is used as a length into the buffer below, so one above 128 must be stopped
        // here.
        if (count > sizeof buffer)
            throw ZrResult(ZR_E_READ);
        // For example, a text of 200 characters that arrives as 128 bytes and then 73 gives 128 +
        // 72 = 200 characters, the final NUL being left out. An empty last piece is skipped
        // because 0 - 1 would wrap.
        if (code == ZR_BLOCK_MORE) {
            text.append(buffer, count);
            continue;
        }
        // The last piece counts the text's NUL.
        if (count)
            text.append(buffer, count - 1);
        return text;
    }
}

ZrResult StyleEntry::Write(const CZrUser_BlockWrite &writer) const
{
    if (!writer.IsSet() || !m_value.IsSet())
        return ZR_E_FAILED;
    Check(writer.WriteString(m_name.c_str()));
    Check(writer.WriteString(m_typeName.c_str()));
    // The value's own stream form goes before the switch by kind, and Read tests in the same
    // order; both must agree or the following blocks are misread.
    CZrUser_StreamIO stream;
    if (stream.SetFrom(m_value.RawPointer()))
        return stream.Write(writer.RawPointer());
    switch (Kind()) {
    case kIntStyle: {
        // Integers and closed flags use value blocks while counts use int blocks, so each read
        // must call the partner of its write.
        const int32_t value = GetInt();
        Check(writer.WriteValues(&value, 1u));
        break;
    }
    case kFloatStyle: WriteDouble(writer, GetFlt()); break;
    case kStringStyle: {
        std::string text;
        GetString(text);   // an unreadable text is stored empty
        Check(writer.WriteString(text.c_str()));
        break;
    }
    // Both names are already written by now, so the record of an object value without a stream
    // form ends here, and Read stops at the same place.
    default: return ZR_E_FAILED;
    }
    return ZR_OK;
}

ZrResult StyleEntry::Read(const CZrUser_BlockRead &reader)
{
    if (!reader.IsSet())
        return ZR_E_FAILED;
    m_name = ReadStreamText(reader);
    m_typeName = ReadStreamText(reader);
    // Without a value of the stored type the form of what follows is unknown.
    if (!CreateValue())
        throw ZrResult(ZR_E_READ);
    CZrUser_StreamIO stream;
    if (stream.SetFrom(m_value.RawPointer())) {
        const ZrResult code = stream.Read(reader.RawPointer());
        Check(code);
        return code;
    }
    switch (Kind()) {
    case kIntStyle: {
        int32_t value = 0;
        ReadOne([&](uint32_t *read) { return reader.ReadValues(&value, 1u, read); });
        m_value.SetInt(value);
        break;
    }
    case kFloatStyle: m_value.SetFlt(ReadDouble(reader)); break;
    case kStringStyle: {
        // An empty text leaves the newly made value as it was created.
        const std::string text = ReadStreamText(reader);
        if (!text.empty())
            m_value.SetString(text.c_str());
        break;
    }
    default: return ZR_E_FAILED;
    }
    return ZR_OK;
}

// A node with one path of two knots, no styles and no children takes 9 blocks: path count, closed
// flag, knot count, four doubles, style count and child count.
void WriteShapeNode(Canvas *canvas, const ShapeNode &node, const CZrUser_BlockWrite &writer)
{
    WriteCount(writer, node.paths.size());
    for (const PathData &path : node.paths) {
        const int32_t closed = path.closed ? 1 : 0;
        Check(writer.WriteValues(&closed, 1u));
        WriteCount(writer, path.knots.size());
        for (const KnotData &knot : path.knots) {
            WriteDouble(writer, knot.x);
            WriteDouble(writer, knot.y);
        }
    }
    // The count and the loop below must use the same HasValue test. With three styles, one of them
    // without a value, 2 is written and two records follow.
    WriteCount(writer, StoredStyleCount(node));
    for (const StyleEntry &style : node.styles)
        if (style.HasValue())
            style.Write(writer);
    WriteCount(writer, node.children.size());
    for (const ShapeNode &child : node.children)
        WriteShapeNode(canvas, child, writer);
}

void ReadShapeNode(Canvas *canvas, const CZrUser_BlockRead &reader, ShapeNode &node, int depth)
{
    // The root is read at depth 0, so depth 1000 still passes and 1001 throws.
    if (depth > kMaxStreamDepth)
        throw ZrResult(ZR_E_READ);
    // Counts are not trusted for sizes: a count past the data ends in the reader's failure.
    const uint32_t pathCount = ReadCount(reader);
    for (uint32_t p = 0; p < pathCount; ++p) {
        // Each path, style and child joins the node only once it is fully read. After a throw the
        // node still holds the earlier ones, so callers should read into a temporary.
        PathData path;
        int32_t closed = 0;
        ReadOne([&](uint32_t *read) { return reader.ReadValues(&closed, 1u, read); });
        path.closed = closed != 0 ? 1 : 0;
        const uint32_t knotCount = ReadCount(reader);
        for (uint32_t k = 0; k < knotCount; ++k) {
            KnotData knot;
            knot.x = ReadDouble(reader);
            knot.y = ReadDouble(reader);
            path.knots.push_back(knot);
        }
        node.paths.push_back(std::move(path));
    }
    const uint32_t styleCount = ReadCount(reader);
    for (uint32_t s = 0; s < styleCount; ++s) {
        StyleEntry style;
        style.Read(reader);
        node.styles.push_back(std::move(style));
    }
    const uint32_t childCount = ReadCount(reader);
    for (uint32_t c = 0; c < childCount; ++c) {
        ShapeNode child;
        ReadShapeNode(canvas, reader, child, depth + 1);
        node.children.push_back(std::move(child));
    }
}

} // namespace VectorTools::Data
