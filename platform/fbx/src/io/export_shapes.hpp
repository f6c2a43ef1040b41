// Blend-shape targets as the file stores them: the points a shape moves and their offsets from
// the base geometry, whichever version's layout holds them.
#pragma once

#include <fbx/document/record.hpp>

#include <span>
#include <string>
#include <vector>

namespace fbx {

class FbxGeometryBase;
class FbxMesh;
class FbxShape;
class FbxBlendShapeChannel;

namespace exporting {

struct ShapeOffsets
{
    std::vector<int> indices;
    std::vector<double> offsets; // xyz per index
};

// A blend-shape channel of a mesh as files before 7.2 hold it: one shape inside the geometry,
// and its weight (and the weight's animation) on a geometry property named after the shape.
// That layout has no in-between targets: only the channel's full target is kept.
struct InlineChannel
{
    const FbxBlendShapeChannel *channel;
    const FbxShape *shape; // the full target
    std::string name;
    int inBetweens;        // targets left out
};
std::vector<InlineChannel> inlineChannels(const FbxMesh &mesh);

// The shape's listed points, or every point it moves when it lists none.
ShapeOffsets sparseOffsets(const FbxShape &shape, const FbxGeometryBase *base);

// "Shape" records inside a geometry, the layout of files older than blend-shape deformers.
void writeInlineShapes(doc::Record &geometry, const FbxMesh &mesh, std::span<const InlineChannel> channels);

} // namespace exporting
} // namespace fbx
