// The styles of one shape node as the host's attributes: the canvas offers its root's styles
// this way and each shape object its node's.
//
// Indexed operations answer 0x80000015 past the end and 0x80000000 for null results. Reads
// and writes need a value of the matching kind (1 integer, 2 float, 3 string) and never
// convert one; a write that took reports the style's change through StyleChanged.
#pragma once

#include "canvas_data.hpp"

#include <zrsdk/impl_bases.hpp>

namespace VectorTools::Data {

class StyleAttributes : public CZrImpl_Attributes {
public:
    uint32_t Count() override;
    ZrResult Name(uint32_t index, const char **out) override;
    ZrResult Lookup(const char *name, uint32_t *out) override;
    ZrResult Type(uint32_t index, uint32_t *out) override;
    ZrResult TypeName(uint32_t index, const char **out) override;
    const ZrTextHint *Hints(uint32_t index) override;
    ZrResult GetInt(uint32_t index, int32_t *out) override;
    ZrResult SetInt(uint32_t index, int32_t value) override;
    ZrResult GetFloat(uint32_t index, double *out) override;
    ZrResult SetFloat(uint32_t index, double value) override;
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length) override;
    ZrResult SetString(uint32_t index, const char *text) override;

protected:
    // The node whose styles these are; null answers as a node without styles.
    virtual ShapeNode *StyleNode() = 0;
    virtual void StyleChanged(const StyleEntry &style) = 0;

private:
    // The style at the index; throws 0x80000015 past the end.
    StyleEntry &At(uint32_t index);
    // The style at the index when its value is of that kind; throws 0x80000000 otherwise.
    StyleEntry &OfKind(uint32_t index, uint32_t kind);
};

} // namespace VectorTools::Data
