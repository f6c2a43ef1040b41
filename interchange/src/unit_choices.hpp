// The units the import and export options choose by number, each once: 1 to 9 name a unit,
// 0 (and for the export anything outside 1 to 9) keeps the file's or the scene's own.
//
//   const UnitChoice &unit = kUnitChoices[options.importUnits];   // after a range check
//   unit.centimetres; unit.logLabel; unit.choiceLabel;
#pragma once

#include <cstddef>

struct UnitChoice {
    double centimetres;
    // The logs print "Milimeters" on purpose: it is the text their readers look for.
    const char *logLabel;
    const char *choiceLabel;   // what the import command's choice shows
};

inline constexpr UnitChoice kUnitChoices[] = {
    {0, "", "Use FBX file units"},
    {0.1, "Milimeters [mm]", "Millimeters [mm]"},
    {1, "Centimeters [cm]", "Centimeters [cm]"},
    {10, "Decimeters [dm]", "Decimeters [dm]"},
    {100, "Meters [m]", "Meters [m]"},
    {100000, "Kilometers [km]", "Kilometers [km]"},
    {2.54, "Inches", "Inches"},
    {30.48, "Feet", "Feet"},
    {91.44, "Yards", "Yards"},
    {160934.4, "Miles", "Miles"},
};
inline constexpr size_t kUnitChoiceCount = sizeof kUnitChoices / sizeof *kUnitChoices;
