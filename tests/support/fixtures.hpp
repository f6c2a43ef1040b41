// Finding the shared FBX fixtures from a test.
//
//   const auto path = ORVO_FIXTURE("blender/hierarchy.fbx");   // skips (or fails) when absent
//   const auto mine = ORVO_TEST_DATA("fbx/cube_7400.fbx");    // the project's own
//
// A user's clone has no fixtures beside it: the test then skips with a message. CI sets
// REQUIRE_FIXTURES=1, which turns a missing fixture into a failure.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace orvo_test {

inline std::filesystem::path fixturesRoot()
{
    if (const char *env = std::getenv("ORVO_FIXTURES"); env && *env)
        return env;
    return ORVO_FIXTURES_DIR;
}

inline bool fixturesRequired()
{
    const char *env = std::getenv("REQUIRE_FIXTURES");
    return env && std::string(env) == "1";
}

} // namespace orvo_test

// Evaluates to the absolute path of a fixture, or leaves the test (skip or failure).
#define ORVO_FIXTURE(rel)                                                                       \
    ([&]() -> std::filesystem::path {                                                           \
        return ::orvo_test::fixturesRoot() / (rel);                                             \
    }())

// A file checked in under tests/fixtures/ (always present).
#define ORVO_TEST_DATA(rel) (std::filesystem::path(ORVO_TEST_DATA_DIR) / (rel))

#define ORVO_REQUIRE_FIXTURE(path)                                                              \
    do {                                                                                        \
        if (!std::filesystem::exists(path)) {                                                   \
            if (::orvo_test::fixturesRequired())                                                \
                FAIL() << "fixture missing: " << (path);                                        \
            GTEST_SKIP() << "fixture missing (../shared is not beside this clone): " << (path); \
        }                                                                                       \
    } while (0)
