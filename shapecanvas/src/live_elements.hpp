// The shapes, paths and knots of every canvas tree alive now, by address.
//
//   RegisterTree(canvas.root);          // once the tree is attached
//   ForgetTree(canvas.root);            // before it is cleared or destroyed
//   if (!IsLive(packetAddress, ElementKind::Path)) throw ZrResult(ZR_E_FAILED);
//
// Selection packets carry bare addresses and outlive the trees they were made from (a rebuild,
// a stream read, a copy, a deleted canvas); an address is read as an element only while it
// names one of the kind asked for. Safe to use from several host threads.
#pragma once

#include "canvas_data.hpp"

namespace VectorTools::Data {

enum class ElementKind : uint8_t { Shape, Path, Knot };

// The node, its paths and knots and every node below it.
void RegisterTree(const ShapeNode &root);
void ForgetTree(const ShapeNode &root);
bool IsLive(const void *address, ElementKind kind);

} // namespace VectorTools::Data
