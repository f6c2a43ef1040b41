// The names and labels of the first properties of objects laid out alike (a class's own properties, or
// those an import's template gives one kind of object), with an index to find them by name.
//
//   auto layout = std::make_shared<const fbx::FbxPropertyLayout>(properties);  // names copied
//   int i = layout->Find("Lcl Translation");   // first of that name, -1 when there is none
//   layout->Name(i);  layout->Label(i);        // live as long as the layout
//
// An object keeps the layout that covers the start of its property list, so lookups by name
// take a hash instead of a walk; properties added after those are searched one by one.
//
// A layout made with values also holds the properties' values (a class's defaults, or an import's
// template applied to a class): objects laid out by it read those until they write their own.
#pragma once

#include <fbx/scene/fbx_property.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fbx {

// One property a class gives each of its objects, with its default value.
struct FbxClassProperty
{
    std::string_view name; // a literal, so its text ends with a NUL
    FbxDataType type;
    std::array<double, 4> value;
    unsigned flags;
};

// A class's table: its base class's properties first, in their order, then its own.
template <std::size_t Base, std::size_t Own>
consteval std::array<FbxClassProperty, Base + Own> FbxClassTable(const std::array<FbxClassProperty, Base> &base,
                                                                 const std::array<FbxClassProperty, Own> &own)
{
    std::array<FbxClassProperty, Base + Own> table{};
    for (std::size_t i = 0; i < Base; ++i)
        table[i] = base[i];
    for (std::size_t i = 0; i < Own; ++i)
        table[Base + i] = own[i];
    return table;
}

class FbxPropertyLayout
{
public:
    enum class EValues { eNames, eNamesAndValues };
    explicit FbxPropertyLayout(std::span<const FbxPropertyData> properties, EValues kept = EValues::eNames);
    FbxPropertyLayout(std::span<const FbxPropertyData *const> properties, EValues kept);
    // A class's table with its defaults as the values.
    explicit FbxPropertyLayout(std::span<const FbxClassProperty> properties);
    FbxPropertyLayout(const FbxPropertyLayout &) = delete;
    FbxPropertyLayout &operator=(const FbxPropertyLayout &) = delete;

    std::size_t Size() const { return mNames.size(); }
    const char *Name(std::size_t index) const { return mNames[index].c_str(); }
    const char *Label(std::size_t index) const { return mLabels[index].c_str(); }
    int Find(std::string_view name) const;
    // The value objects start from, named by this layout; only for layouts made with values.
    bool HasValues() const { return !mValues.empty(); }
    const FbxPropertyData &Value(std::size_t index) const { return mValues[index]; }
    // Every flag any of the values carries.
    unsigned ValueFlags() const { return mValueFlags; }

private:
    std::vector<std::string> mNames;
    std::vector<std::string> mLabels;
    std::vector<std::int32_t> mSlots; // open addressing over a power of two; -1 is empty
    std::vector<FbxPropertyData> mValues;
    unsigned mValueFlags = 0;
};

} // namespace fbx
