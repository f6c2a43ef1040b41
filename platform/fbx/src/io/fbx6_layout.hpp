// FBX 6.x files in the layout the scene reader reads (7.x): ids in place of names, geometry and
// node attributes out of their models, Properties70, and Takes as animation stacks.
// Internal to the importer; FBX6-FORMAT.md beside this file says what the 6.x layout holds.
#pragma once

#include <fbx/document/document.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace fbx::io {

// Files before this version keep the 6.x layout.
inline constexpr std::uint32_t kFirstObjectIdVersion = 7000;

// The 7.x-layout document for a 6.x one; the result views the same source. What cannot be
// carried over (a connection naming no object, a key list that breaks off) is a warning.
doc::Document UpgradeFbx6Layout(const doc::Document &six, std::vector<std::string> &warnings);

} // namespace fbx::io
