// The canvas item "shapecanvas.item": a locator whose channel "canvas" holds a canvas value.
// Each item's package instance tells that canvas which item owns it, so selections and the
// test commands can go from a shape to its item and from an item to its canvas.
//
//   CZrUser_VectorCanvas canvas;
//   if (VectorTools::Item::ItemCanvas(item, "edit", false, canvas)) ...
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/polymorph.hpp>
#include <zrsdk/wrappers.hpp>

namespace VectorTools::Item {

inline constexpr char kItemServer[] = "shapecanvas.item";
inline constexpr char kInstanceFactory[] = "shapecanvas.item.inst";
inline constexpr char kCanvasChannel[] = "canvas";

class Instance : public CZrImpl_PackageInstance {
public:
    ZrResult Initialize(void *item, void *super) override;
    ZrResult Notice8(void *item, uint32_t value) override;
    ZrResult Notice10(void *a, void *b, void *c) override;

    // Gives the canvas in the item's channel its item; does nothing when a piece is missing.
    void LinkCanvas();

private:
    CZrUser_Item m_item;
};

class Package : public CZrImpl_Package, public CZrImpl_TagDescription {
public:
    Package();

    ZrResult SetupChannels(void *addChannel) override;
    ZrResult Attach(void **outInstance) override;
    ZrResult TestInterface(const ZrGuid *iid) override;

    uint32_t TagCount() override;
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;

private:
    CZrGenericPolymorph *m_instances;   // null when the factory is missing
};

// The canvas value of the item's "canvas" channel through channel access of that action at
// time 0 (write access for `write`, else read); false when any piece is missing.
bool ItemCanvas(const CZrUser_Item &item, const char *action, bool write, CZrUser_VectorCanvas &canvas);

void Initialize();
void Cleanup();

} // namespace VectorTools::Item
