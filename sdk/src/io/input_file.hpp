// The input file shared by the line and binary parsers: name, stream, monitor, result code.
#pragma once

#include <zrsdk/wrappers.hpp>

#include <cstdio>
#include <memory>
#include <string>

class CInputFile {
public:
    bool Open(const char *fileName);
    void Close();
    void SetMonitor(void *monitor);
    // Reports the bytes read since the last report; false (and the monitor's code stored)
    // when the monitor refuses.
    bool ReportProgress();

    std::FILE *File() const { return m_file.get(); }
    const std::string &Name() const { return m_name; }

    ZrResult result = ZR_NO;   // 1: no file
    uint32_t size = 0;
    uint32_t read = 0;         // bytes taken since Open
    uint32_t reported = 0;     // bytes already reported to the monitor

private:
    void StartMonitor();

    struct Closer {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    std::string m_name;
    std::unique_ptr<std::FILE, Closer> m_file;
    CZrUser_Monitor m_monitor;
    bool m_startPending = false;
};
