// The stream form of a canvas: its root node record through the host's block writer and
// reader, one typed block per value.
//
//   node:  int path count, per path {value closed flag, int knot count, per knot double x,
//          double y}, int style count, per style {string name, string type name, value},
//          int child count, per child a node
//
// A style value is the value's own stream form when it offers one, else by kind: a value
// block (integer), a double (float) or a string (text); an object value without a stream form
// is stored as its two names only. Writer and reader mirror each other: a change to one is a
// change of the stored format. Failing block operations are thrown as their codes.
#pragma once

#include "canvas_data.hpp"

namespace VectorTools::Data {

// Nodes deeper than this are refused when read: the tree is walked recursively.
inline constexpr int kMaxStreamDepth = 1000;

void WriteShapeNode(Canvas *canvas, const ShapeNode &node, const CZrUser_BlockWrite &writer);
// Appends what the record holds to the node, which stays unattached.
void ReadShapeNode(Canvas *canvas, const CZrUser_BlockRead &reader, ShapeNode &node, int depth = 0);

// One text in pieces of 128 bytes.
std::string ReadStreamText(const CZrUser_BlockRead &reader);

} // namespace VectorTools::Data
