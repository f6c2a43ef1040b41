// Four-character codes (ID4): four 8-bit characters in one 32-bit value, first character in
// the most significant byte, as the host packs its own constants.
//
//   uint32_t matr = StringToID4("MATR");         // 0x4D415452
//   std::string text = ID4ToString(matr);        // "MATR"
//
// Texts shorter than four characters are padded with blanks; ID4ToString stops at the first
// zero byte, so the code 0 gives the empty string.
#pragma once

#include <cstdint>
#include <string>

uint32_t StringToID4(const char *text);
std::string ID4ToString(uint32_t code);
