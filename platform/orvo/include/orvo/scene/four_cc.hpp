// Four-letter codes and the code values the scene uses.
//
//   static_assert(fourCC("MATR") == 0x4D415452);
//   fourCCText(kMapUV) == "TXUV";
//
// The first character sits in the high byte; shorter texts are padded with blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo::scene {

using FourCC = std::uint32_t;

constexpr FourCC fourCC(std::string_view text)
{
    FourCC code = 0;
    for (std::size_t i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
    return code;
}

inline std::string fourCCText(FourCC code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// Polygon types.
inline constexpr FourCC kPolyFace = fourCC("FACE");
inline constexpr FourCC kPolySubdiv = fourCC("PSUB");

// Polygon and item tag types.
inline constexpr FourCC kTagMaterial = fourCC("MATR");
inline constexpr FourCC kTagPart = fourCC("PART");
inline constexpr FourCC kTagPick = fourCC("PICK");

// Vertex-map types.
inline constexpr FourCC kMapNormal = fourCC("NORM");
inline constexpr FourCC kMapUV = fourCC("TXUV");
inline constexpr FourCC kMapRGB = fourCC("RGB ");
inline constexpr FourCC kMapRGBA = fourCC("RGBA");
inline constexpr FourCC kMapTangentBasis = fourCC("TBAS");
inline constexpr FourCC kMapSubdivision = fourCC("SUBV");
inline constexpr FourCC kMapWeight = fourCC("WGHT");
inline constexpr FourCC kMapMorph = fourCC("MORF");
inline constexpr FourCC kMapAbsoluteMorph = fourCC("SPOT");
inline constexpr FourCC kMapPointPick = fourCC("PICK");
inline constexpr FourCC kMapEdgePick = fourCC("EPCK");
inline constexpr FourCC kMapPosition = fourCC("OPOS");

// Values per element of a map type; -1 for a type the host does not know.
constexpr int mapDimension(FourCC type)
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
