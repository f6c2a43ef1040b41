#include "mesh_map_visitor.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Letter case of ASCII letters only, every other byte by value.
bool LessIgnoringCase(const std::string &a, const std::string &b)
{
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
        return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
    });
}

} // namespace

ZrResult MeshMapVisitor::Evaluate()
{
    const char *name = nullptr;
    if (ZR_FAILED(accessor->Name(&name)) || !name)
        return ZR_E_FAILED;
    // The host's own distortion map is no UV set of the model.
    if (std::strcmp(name, "UV Distortion") == 0)
        return ZR_OK;
    maps.push_back({name, accessor->ID()});
    return ZR_OK;
}

void MeshMapVisitor::Collect(bool sort)
{
    VisitWith(*this, [&](void *visitor) { return accessor->Enumerate(0, visitor, nullptr); });
    if (sort)
        std::sort(maps.begin(), maps.end(),
                  [](const MeshMapEntry &a, const MeshMapEntry &b) { return LessIgnoringCase(a.name, b.name); });
}
