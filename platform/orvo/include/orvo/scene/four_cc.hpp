// Four-letter codes and the code values the scene uses.
//
//   static_assert(four_cc("MATR") == 0x4D415452);
//   four_cc_text(kMapUV) == "TXUV";
//
// The first character sits in the high byte; shorter texts are padded with blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo::scene {

using FourCC = std::uint32_t;

constexpr FourCC four_cc(std::string_view text)
{
    FourCC code = 0;
    for (std::size_t i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
    return code;
}

inline std::string four_cc_text(FourCC code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// Polygon types.
inline constexpr FourCC kPolyFace = four_cc("FACE");
inline constexpr FourCC kPolySubdiv = four_cc("PSUB");

// Polygon and item tag types.
inline constexpr FourCC kTagMaterial = four_cc("MATR");
inline constexpr FourCC kTagPart = four_cc("PART");
inline constexpr FourCC kTagPick = four_cc("PICK");

// Vertex-map types.
inline constexpr FourCC kMapNormal = four_cc("NORM");
inline constexpr FourCC kMapUV = four_cc("TXUV");
inline constexpr FourCC kMapRGB = four_cc("RGB ");
inline constexpr FourCC kMapRGBA = four_cc("RGBA");
inline constexpr FourCC kMapTangentBasis = four_cc("TBAS");
inline constexpr FourCC kMapSubdivision = four_cc("SUBV");
inline constexpr FourCC kMapWeight = four_cc("WGHT");
inline constexpr FourCC kMapMorph = four_cc("MORF");
inline constexpr FourCC kMapAbsoluteMorph = four_cc("SPOT");
inline constexpr FourCC kMapPointPick = four_cc("PICK");
inline constexpr FourCC kMapEdgePick = four_cc("EPCK");
inline constexpr FourCC kMapPosition = four_cc("OPOS");

// Values per element of a map type; -1 for a type the host does not know.
constexpr int map_dimension(FourCC type)
{
    switch (type) {
    case kMapNormal: case kMapRGB: case kMapMorph: case kMapAbsoluteMorph: case kMapPosition: return 3;
    case kMapUV: return 2;
    case kMapRGBA: return 4;
    case kMapTangentBasis: return 6;
    case kMapSubdivision: case kMapWeight: return 1;
    case kMapPointPick: case kMapEdgePick: return 0;
    default: return -1;
    }
}

} // namespace orvo::scene
