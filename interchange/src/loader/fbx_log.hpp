// The FBX loader's log writer: stage lines to "io-status", counted warnings and errors, and
// errors shown to the user.
//
//   FbxLogMsg log;
//   log.LogInfo("Loading nodes");                 // a new entry
//   log.LogDetail("   FBX has %d nodes", n);      // a line under it
//   log.LogWarning("Mesh %s has no normals", name); // counted
//   if (log.WarningCount() || log.ErrorCount()) ...
#pragma once

#include <zrsdk/log_message.hpp>

#include <cstdint>

class FbxLogMsg : public CZrLogMessage {
public:
    FbxLogMsg() : CZrLogMessage("io-status") {}

    const char *GetFormat() override { return "fbx2013"; }
    const char *GetVersion() override { return "1"; }

    void LogInfo(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void LogDetail(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void LogWarning(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void LogError(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Shown to the user and not counted.
    void ReportWarning(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void ReportError(const char *format, ...) __attribute__((format(printf, 2, 3)));

    uint32_t WarningCount() const { return m_warnings; }
    uint32_t ErrorCount() const { return m_errors; }
    void ResetCounts() { m_warnings = m_errors = 0; }

private:
    uint32_t m_warnings = 0;
    uint32_t m_errors = 0;
};
