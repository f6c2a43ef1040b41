// Where each polygon corner of a mesh reads its value in a layer element (normals, UVs):
// per polygon-vertex at the running corner counter, by control point at the point, through
// the index array when the element is indexed; other mappings read at the point. Values are
// gathered a run of corners at a time, with the mapping settled once per run rather than per
// corner: indexed values lie out of order, and one tight loop lets their memory waits overlap.
//
//   CornerValues uvs(*uvElement, uvElement->GetIndexArray().GetCount() > 0);
//   uvs.Gather(counter, count, vertices, out, 2, [](const double *v, float *o) { ... });
//   if (uvs.PerPolygonVertex()) ... else ...
//
// A position outside the index array reads index 0, one outside the values reads zeros, as
// the element's own GetAt does.
#pragma once

#include <fbx/fbx.hpp>

class CornerValues {
public:
    template <class T>
    CornerValues(const fbx::FbxLayerElementTemplate<T> &element, bool indexed)
        : values_(element.GetDirectArray().Scalars().data()), count_(element.GetDirectArray().GetCount()),
          width_(fbx::FbxLayerElementArrayTemplate<T>::kWidth), indices_(element.GetIndexArray().Scalars().data()),
          indexCount_(element.GetIndexArray().GetCount()),
          perPolygonVertex_(element.GetMappingMode() == fbx::FbxLayerElement::eByPolygonVertex),
          source_(SourceOf(element.GetMappingMode(), indexed))
    {
        static_assert(fbx::FbxLayerElementArrayTemplate<T>::kWidth <= 4, "values of at most four scalars");
    }

    bool PerPolygonVertex() const { return perPolygonVertex_; }

    // Hands emit(value, out) the values of corners first .. first + count - 1, out advancing by
    // stride floats a corner; points[c] is the control point of corner c.
    template <class Emit> void Gather(int first, int count, const int *points, float *out, int stride, Emit emit) const
    {
        // Copies, not members, so they stay in registers across the stores through out.
        const int *p = points + first, *indices = indices_;
        const unsigned indexCount = static_cast<unsigned>(indexCount_);
        const auto indexed = [indices, indexCount](int k) {
            return static_cast<unsigned>(k) < indexCount ? indices[k] : 0;
        };
        switch (source_) {
        case Source::Corner:
            // Mostly every corner has its value: then no bounds check a corner.
            if (first >= 0 && count <= count_ - first)
                return RunInRange(count, out, stride, emit, values_ + static_cast<long>(first) * width_);
            return Run(count, out, stride, emit, [first](int c) { return first + c; });
        case Source::IndexedCorner:
            return Run(count, out, stride, emit, [indexed, first](int c) { return indexed(first + c); });
        case Source::Point:
            return Run(count, out, stride, emit, [p](int c) { return p[c]; });
        case Source::IndexedPoint:
            return Run(count, out, stride, emit, [indexed, p](int c) { return indexed(p[c]); });
        }
    }

private:
    enum class Source { Corner, IndexedCorner, Point, IndexedPoint };

    static Source SourceOf(fbx::FbxLayerElement::EMappingMode mode, bool indexed)
    {
        if (mode == fbx::FbxLayerElement::eByPolygonVertex)
            return indexed ? Source::IndexedCorner : Source::Corner;
        if (mode == fbx::FbxLayerElement::eByControlPoint && indexed)
            return Source::IndexedPoint;
        return Source::Point;
    }

    template <class Emit, class Key> void Run(int count, float *out, int stride, Emit emit, Key key) const
    {
        const double *values = values_, *zeros = zeros_;
        const unsigned valueCount = static_cast<unsigned>(count_);
        const long width = width_;
        for (int c = 0; c < count; ++c, out += stride) {
            const int k = key(c);
            emit(static_cast<unsigned>(k) < valueCount ? values + k * width : zeros, out);
        }
    }

    template <class Emit> void RunInRange(int count, float *out, int stride, Emit emit, const double *values) const
    {
        const long width = width_;
        for (int c = 0; c < count; ++c, out += stride, values += width)
            emit(values, out);
    }

    const double *values_;
    int count_;
    int width_;
    const int *indices_;
    int indexCount_;
    bool perPolygonVertex_;
    Source source_;
    double zeros_[4] = {0, 0, 0, 0};
};
