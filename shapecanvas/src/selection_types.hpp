// The selection types "vectorShape", "vectorPath" and "vectorKnot": 8-byte packets holding
// the address of a shape node (a canvas's root stands for the canvas), a path or a knot, and
// the translations between packets and the objects they name.
//
//   void *packet = shapes.MakePacket(canvasOrShape);   // the type's one slot: copy it at once
//   selection->Select(selection, 'VSHP', packet);
//   shapes.ToShape(packet, &shape);                     // a new reference for the caller
//
// A packet keeps nothing alive and names its element only while the element exists.
#pragma once

#include <zrsdk/impl_bases.hpp>

namespace VectorTools::Select {

namespace Shape {
class SelectionType : public CZrImpl_SelectionType,
                      public CZrImpl_VectorShapePacketTranslation,
                      public CZrImpl_TagDescription {
public:
    uint32_t Size() override { return 8; }
    uint32_t Flags() override { return 1; }
    const char *TypeName() override { return "vectorShape"; }
    int32_t Compare(const void *a, const void *b) override;

    ZrResult ToShape(const void *packet, void **outShape) override;
    ZrResult ToCanvas(const void *packet, void **outCanvas) override;
    ZrResult ToItem(const void *packet, void **outItem) override;
    void *MakePacket(void *object) override;

    uint32_t TagCount() override { return 1; }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;
};
} // namespace Shape

namespace Path {
class SelectionType : public CZrImpl_SelectionType,
                      public CZrImpl_VectorPathPacketTranslation,
                      public CZrImpl_TagDescription {
public:
    uint32_t Size() override { return 8; }
    uint32_t Flags() override { return 1; }
    const char *TypeName() override { return "vectorPath"; }
    int32_t Compare(const void *a, const void *b) override;

    ZrResult ToPath(const void *packet, void **outPath) override;
    ZrResult ToShape(const void *packet, void **outShape) override;
    ZrResult ToCanvas(const void *packet, void **outCanvas) override;
    ZrResult ToItem(const void *packet, void **outItem) override;
    void *MakePacket(void *path) override;

    uint32_t TagCount() override { return 1; }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;
};
} // namespace Path

namespace Knot {
class SelectionType : public CZrImpl_SelectionType,
                      public CZrImpl_VectorKnotPacketTranslation,
                      public CZrImpl_TagDescription {
public:
    uint32_t Size() override { return 8; }
    uint32_t Flags() override { return 1; }
    const char *TypeName() override { return "vectorKnot"; }
    int32_t Compare(const void *a, const void *b) override;

    ZrResult ToKnot(const void *packet, void **outKnot) override;
    ZrResult ToPath(const void *packet, void **outPath) override;
    ZrResult ToShape(const void *packet, void **outShape) override;
    ZrResult ToCanvas(const void *packet, void **outCanvas) override;
    ZrResult ToItem(const void *packet, void **outItem) override;
    void *MakePacket(void *knot) override;

    uint32_t TagCount() override { return 1; }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;
};
} // namespace Knot

void Initialize();
void Cleanup();

} // namespace VectorTools::Select
