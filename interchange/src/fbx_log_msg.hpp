// The log writer of the FBX loader and saver: one per loader or saver object.
//
//   FbxLogMsg log;
//   log.ResetCounts();
//   log.LogInfo("Nodes");                       // new "io-status" entry titled "fbx2013: ..."
//   log.LogDetail("   %d meshes", count);       // line under it
//   log.LogWarning("node \"%s\" skipped", name);// "logsys" entry, counted
//   log.ReportError("cannot open %s", path);    // "logsys" entry and message 2020, not counted
//   log.LogEntryDetail(reason);                 // line under that entry
//   log.ReportTableMessage(ZR_LOG_ERROR, "FbxIO", "FileVersion");
//   if (log.WarningCount() || log.ErrorCount()) ...
//
// Every formatting call writes into one 1024-byte buffer (texts longer than 1023 characters
// are cut); no operation throws or answers a failure. Without a "logsys" subsystem, warnings
// and errors become error entries of "io-status" and reported ones lines of its current entry.
#pragma once

#include <zrsdk/log_message.hpp>
#include <zrsdk/wrappers.hpp>

#include <orvo_abi/host_info.h>
#include <orvo_abi/log.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define FBX_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define FBX_PRINTF_LIKE(f, a)
#endif

// Module-side base: the host information service and the "major.minorvRevision" version text.
class CZrCorvanaLogMessage : public CZrLogMessage {
public:
    explicit CZrCorvanaLogMessage(const char *subsystem);

    const char *GetVersion() override;
    const char *GetNotice() override;

protected:
    vt_IZrHostInfoService **m_hostInfo;   // the service cache's, not released here

private:
    std::string m_version;
};

class FbxLogMsg : public CZrCorvanaLogMessage {
public:
    FbxLogMsg();
    ~FbxLogMsg() override;

    const char *GetFormat() override { return "fbx2013"; }
    // "<application> <version> [Build <build>], <detail> (<sub-detail>)", built once.
    const char *GetVersion() override;

    void LogInfo(const char *format, ...) FBX_PRINTF_LIKE(2, 3);
    void LogDetail(const char *format, ...) FBX_PRINTF_LIKE(2, 3);
    void LogWarning(const char *format, ...) FBX_PRINTF_LIKE(2, 3);
    void LogError(const char *format, ...) FBX_PRINTF_LIKE(2, 3);
    void ReportWarning(const char *format, ...) FBX_PRINTF_LIKE(2, 3);
    void ReportError(const char *format, ...) FBX_PRINTF_LIKE(2, 3);
    // Logs the table text with the given code and shows the message; counts are unchanged.
    void ReportTableMessage(ZrResult code, const char *table, const char *key);
    // A line under the event-log entry written last (under the current status entry when there
    // is no event log): the reason behind a reported error.
    void LogEntryDetail(const char *text);
    // One uncounted warning entry titled `title`, with a line under it for each text.
    void LogWarningLines(const char *title, const std::vector<std::string> &lines);
    // A "matrix:" detail line with the quoted name, then one detail line per row.
    void LogMatrix(const char *name, const double matrix[4][4]);

    uint32_t WarningCount() const { return static_cast<uint32_t>(m_warnings); }
    uint32_t ErrorCount() const { return static_cast<uint32_t>(m_errors); }
    void ResetCounts() { m_warnings = m_errors = 0; }

private:
    enum class Fallback { AsError, AsLine };

    void FormatV(const char *format, va_list args);
    // The buffer's text as a "logsys" entry of that code, or into "io-status" without one.
    void EventEntry(ZrResult code, const char *text, Fallback fallback);
    void ShowFormatted(ZrResult code);

    char m_buffer[1024];
    vt_IZrLogService **m_logService;
    CZrUser_LogEntry m_current;
    CZrUser_Log m_eventLog;
    std::string m_fullVersion;
    int32_t m_warnings = 0;
    int32_t m_errors = 0;
};
