// What the load driver says of a file's units.
#include "loaded_scene.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The status lines of loading an empty ASCII file in the unit of `centimetres`, as one text.
std::string UnitLog(double centimetres)
{
    char unit[32];
    // Seventeen significant digits are enough to read the same double back, so rows as close as
    // 100.0000009 and 100.000002 stay apart in the file.
    std::snprintf(unit, sizeof unit, "%.17g", centimetres);
    const fs::path path = fs::path(::testing::TempDir()) / ("units_" + std::to_string(::getpid()) + ".fbx");
    std::ofstream(path) << "; FBX 7.4.0 project file\n"
                           "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
                           "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
                           "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\","
                        << unit << "\n\t}\n}\nObjects:  {\n}\nConnections:  {\n}\n";
    orvo::Host &host = interchange_test::SharedHost();
    // The host is shared and its log can already hold lines of earlier loads, so the loop below
    // starts at this count.
    const size_t before = host.log().entries("io-status").size();
    orvo::HostScene scene;
    interchange_test::LoadScene(host, scene, path, {});
    fs::remove(path);
    std::string text;
    const auto entries = host.log().entries("io-status");
    for (size_t i = before; i < entries.size(); ++i)
        for (const auto &child : entries[i]->children)
            text += child->text + '\n';
    return text;
}

// The margin is absolute, not relative: 100.0000009 is 0.0000009 away from 100 and still gets a
// name, while 100.000002 is 0.000002 away and gets none, although a millionth part of 100 would be
// 0.0001.
TEST(LoadDriver, FileUnitsAreNamedWhenWithinAMillionthOfATableUnit)
{
    const struct {
        double centimetres;
        const char *label;
    } rows[] = {
        {30.480000376701355, "Feet"},   // a foot as single precision stores it
        {2.5399999618530273, "Inches"},
        {0.1, "Milimeters [mm]"},
        {100.0000009, "Meters [m]"},
        {100.000002, ""},
        {7.0, ""},
    };
    for (const auto &row : rows) {
        // The same label is expected in both places. For a unit without a name both stay blank,
        // and the line reads "FBX file units are , user has set file units to ".
        const std::string said =
            std::string("FBX file units are ") + row.label + ", user has set file units to " + row.label + "\n";
        const std::string log = UnitLog(row.centimetres);
        EXPECT_NE(log.find(said), std::string::npos) << row.centimetres << "\n" << log;
    }
}

} // namespace
