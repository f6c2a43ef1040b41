// Temporary files and a counting host monitor for the format and parser tests.
#pragma once

#include "fake_monitor.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace iotest {

// A file under the system's temporary folder, removed when the test ends.
class TempFile {
public:
    explicit TempFile(const std::string &contents = {}, bool create = true)
    {
        static int serial = 0;
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = ::testing::TempDir() + "zrsdk_" + std::to_string(::getpid()) + "_" + info->name() + "_" +
                 std::to_string(serial++);
        if (create) {
            std::ofstream out(m_path, std::ios::binary);
            out << contents;
        }
    }
    ~TempFile() { std::remove(m_path.c_str()); }
    const char *Path() const { return m_path.c_str(); }

    std::string Contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_path;
};

using Monitor = fake::Monitor;

} // namespace iotest
