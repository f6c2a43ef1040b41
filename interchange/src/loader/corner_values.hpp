// Where each polygon corner of a mesh reads its value in a layer element (normals, UVs,
// colours, tangents): per polygon-vertex at the running corner counter, by control point at
// the point, through the index array when the element is indexed; other mappings read at the
// point. Reads go straight to the element's packed scalars, with no copy per corner.
//
//   CornerValues uvs(*uvElement, uvElement->GetIndexArray().GetCount() > 0);
//   const double *uv = uvs.At(counter + k, point);   // uvs.Width() scalars
//   if (uvs.PerPolygonVertex()) ... else ...
//
// A position outside the index array reads index 0, one outside the values reads zeros, as
// the element's own GetAt does.
#pragma once

#include <fbx/fbx.hpp>

#include <vector>

class CornerValues {
public:
    template <class T>
    CornerValues(const fbx::FbxLayerElementTemplate<T> &element, bool indexed)
        : values_(element.GetDirectArray().Scalars().data()), count_(element.GetDirectArray().GetCount()),
          width_(fbx::FbxLayerElementArrayTemplate<T>::kWidth), indices_(element.GetIndexArray().Scalars().data()),
          indexCount_(element.GetIndexArray().GetCount()),
          perPolygonVertex_(element.GetMappingMode() == fbx::FbxLayerElement::eByPolygonVertex),
          byControlPoint_(element.GetMappingMode() == fbx::FbxLayerElement::eByControlPoint), indexed_(indexed)
    {
        static_assert(fbx::FbxLayerElementArrayTemplate<T>::kWidth <= 4, "values of at most four scalars");
    }

    int Width() const { return width_; }
    bool PerPolygonVertex() const { return perPolygonVertex_; }

    const double *At(int counter, int point) const
    {
        int k = perPolygonVertex_ ? counter : point;
        if (indexed_ && (perPolygonVertex_ || byControlPoint_))
            k = k >= 0 && k < indexCount_ ? indices_[k] : 0;
        return k >= 0 && k < count_ ? values_ + static_cast<long>(k) * width_ : zeros_;
    }

private:
    const double *values_;
    int count_;
    int width_;
    const int *indices_;
    int indexCount_;
    bool perPolygonVertex_;
    bool byControlPoint_;
    bool indexed_;
    double zeros_[4] = {0, 0, 0, 0};
};

// The values of a run of corners, read ahead into a small buffer. Indexed values lie out of
// order; read one per host write, each read waits for memory in turn, while one tight loop over
// a block lets the processor overlap those waits.
//
//   CornerBlock block(uvs);
//   block.Read(counter, count, vertices);   // corners counter .. counter + count - 1
//   const double *uv = block.At(counter + k);
class CornerBlock {
public:
    explicit CornerBlock(const CornerValues &values) : values_(&values), width_(values.Width()) {}

    // points[c] is the control point of corner c.
    void Read(int first, int count, const int *points)
    {
        // A local copy stays in registers: the stores below could otherwise change it.
        const CornerValues values = *values_;
        const int width = width_;
        buffer_.resize(static_cast<size_t>(count) * width);
        double *out = buffer_.data();
        if (width == 2) { // UVs: two stores, no loop
            for (int c = first; c < first + count; ++c, out += 2) {
                const double *v = values.At(c, points[c]);
                out[0] = v[0], out[1] = v[1];
            }
        } else {
            for (int c = first; c < first + count; ++c, out += width) {
                const double *v = values.At(c, points[c]);
                for (int w = 0; w < width; ++w) // a few scalars: no call to memmove
                    out[w] = v[w];
            }
        }
        first_ = first;
    }
    const double *At(int counter) const
    {
        return buffer_.data() + static_cast<size_t>(counter - first_) * width_;
    }

private:
    const CornerValues *values_;
    int width_;
    std::vector<double> buffer_;
    int first_ = 0;
};
