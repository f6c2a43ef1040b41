/*
 * Calls Generate on a view object from many threads at once, then reads the children of each view
 * type back and condenses them into counts and a digest that can be printed as one line.
 * Generation has to return before the summary is taken, since the summary only reads what is
 * there.
 */
#include "runtime/view_generation.hpp"

#include "faces/view_objects.hpp"

#include <orvo/interface_ref.hpp>

#include <orvo_abi/view_object.h>

#include <cstdio>
#include <cstring>
#include <latch>
#include <thread>

namespace orvo {
namespace {

// Running hash over bytes in order. Nothing marks where one add ends and the next begins, so two
// adds give the same value as one add over the joined bytes.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void add(const void *data, std::size_t size)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
};

const char *elementName(uint32_t perElement, bool one)
{
    switch (perElement) {
    case 3:
        return one ? "triangle" : "triangles";
    case 2:
        return one ? "edge" : "edges";
    default:
        return one ? "point" : "points";
    }
}

} // namespace

void generateViewTypes(void *viewObject, int threadsPerType)
{
    // The object starts with a pointer to its function table, so calls go through *view and pass
    // view itself as first argument.
    auto **view = static_cast<vt_IZrViewObject **>(viewObject);
    const int count = kViewTypeCount * threadsPerType;
    // The count must equal the number of threads: each waits here until the last has arrived,
    // which makes the Generate calls overlap.
    std::latch start(count);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, type = i % kViewTypeCount] {
            start.arrive_and_wait();
            (*view)->Generate(view, type);
        });
    // The threads use start and view by reference, so they have to end before this frame does.
    for (std::thread &thread : threads)
        thread.join();
}

std::vector<ViewSummary> summarizeViews(void *viewObject)
{
    auto **view = static_cast<vt_IZrViewObject **>(viewObject);
    std::vector<ViewSummary> list;
    for (int32_t type = 0; type < kViewTypeCount; ++type) {
        ViewSummary s{type, (*view)->GenerationState(view, type), (*view)->ChildCount(view, type)};
        Digest digest;
        for (int32_t i = 0; i < s.children; ++i) {
            void *raw = nullptr;
            // A child that cannot be fetched, or has no geometry below, still counts in s.children
            // but adds no points or elements.
            if (ZR_FAILED((*view)->ChildByIndex(view, type, i, &raw)))
                continue;
            const InterfaceRef child = InterfaceRef::adopt(raw);
            const ViewGeometry *g = GeometryViewObject::geometryOf(child.get());
            if (!g)
                continue;
            // Three floats make a point, so 72 floats are 24 points; likewise 36 indices at 3 per
            // element are 12 triangles.
            s.points += g->points.size() / 3;
            s.elements += g->elements.size() / g->perElement;
            s.perElement = g->perElement;
            digest.add(g->points.data(), g->points.size() * sizeof(float));
            digest.add(g->elements.data(), g->elements.size() * sizeof(std::uint32_t));
        }
        s.digest = digest.value;
        list.push_back(s);
    }
    return list;
}

std::string viewSummaryText(const ViewSummary &s)
{
    char text[160];
    if (s.state != 0) {
        std::snprintf(text, sizeof text, "view %d: not generated (0x%08X)", s.type, s.state);
        return text;
    }
    std::snprintf(text, sizeof text, "view %d: %d %s, %zu points, %zu %s, digest %016llx", s.type, s.children,
                  s.children == 1 ? "child" : "children", s.points, s.elements, elementName(s.perElement, s.elements == 1),
                  static_cast<unsigned long long>(s.digest));
    return text;
}

} // namespace orvo
