/*
 * Formats the interchange's messages and routes them to the host's event log, or to the plain log
 * calls when that log was not found at construction. The Log methods only record, while the Report
 * methods also show the text to the user. Formatted text passes through the single member buffer,
 * so it lasts only until the next formatted call. The latest event entry is kept so that detail
 * lines can be nested under it.
 */
#include "fbx_log_msg.hpp"
#include "log_format.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/result.hpp>

#include <orvo_abi/message.h>

#include <cstdio>

namespace {

// Keeps null out of std::string and of "%s", where it would be undefined.
const char *OrEmpty(const char *text)
{
    return text ? text : "";
}

} // namespace

CZrCorvanaLogMessage::CZrCorvanaLogMessage(const char *subsystem)
    : CZrLogMessage(subsystem), m_hostInfo(GetGlobalService<vt_IZrHostInfoService>())
{
}

const char *CZrCorvanaLogMessage::GetVersion()
{
    // Built on first use and kept, so the returned pointer stays valid with the object. Host
    // numbers 3, 1 and 2 would give "3.1v2". Without the host service the text stays empty.
    if (m_version.empty() && m_hostInfo) {
        char text[64];
        std::snprintf(text, sizeof text, "%d.%dv%d", (*m_hostInfo)->ApplicationVersion(m_hostInfo),
                      (*m_hostInfo)->VersionMinor(m_hostInfo), (*m_hostInfo)->VersionRevision(m_hostInfo));
        m_version = text;
    }
    return m_version.c_str();
}

const char *CZrCorvanaLogMessage::GetNotice()
{
    return "FBX interchange for Orvo";
}

FbxLogMsg::FbxLogMsg() : CZrCorvanaLogMessage("io-status"), m_logService(GetGlobalService<vt_IZrLogService>())
{
    m_buffer[0] = '\0';
    EnsureLog();
    // Whether the event log exists is settled here, once.
    void *raw = nullptr;
    if (m_logService && ZR_SUCCEEDED((*m_logService)->SubSystemLookup(m_logService, "logsys", &raw)))
        m_eventLog.TakeFrom(raw);
}

FbxLogMsg::~FbxLogMsg()
{
    // The entry is released before the log it was added to.
    m_current.Clear();
    m_eventLog.Clear();
}

const char *FbxLogMsg::GetVersion()
{
    // Cached separately from the short version, since the two texts differ.
    if (m_fullVersion.empty() && m_hostInfo) {
        auto *info = m_hostInfo;
        m_fullVersion = std::string(OrEmpty((*info)->ApplicationName(info))) + ' ' +
                        std::to_string((*info)->ApplicationVersion(info)) + " [Build " +
                        std::to_string((*info)->ApplicationBuild(info)) + "], " +
                        OrEmpty((*info)->HostDetail(info)) + " (" + OrEmpty((*info)->HostSubDetail(info)) + ')';
    }
    return m_fullVersion.c_str();
}

void FbxLogMsg::FormatV(const char *format, va_list args)
{
    // Cut at 1023 characters, always terminated.
    FormatLogLine(m_buffer, sizeof m_buffer, format, args);
}

// A macro because va_start must run in the variadic function itself and name its last fixed
// parameter. It declares a local and expands to several statements, so use it once per function
// and never as the body of an unbraced if.
#define FBX_FORMAT_ARGS(format)                                                                   \
    va_list args;                                                                                 \
    va_start(args, format);                                                                       \
    FormatV(format, args);                                                                        \
    va_end(args)

void FbxLogMsg::LogInfo(const char *format, ...)
{
    FBX_FORMAT_ARGS(format);
    BeginInfo(m_buffer);
}

void FbxLogMsg::LogDetail(const char *format, ...)
{
    FBX_FORMAT_ARGS(format);
    AddInfo(m_buffer);
}

void FbxLogMsg::LogWarning(const char *format, ...)
{
    FBX_FORMAT_ARGS(format);
    // With no event log the text goes to AddError, but it still counts as a warning.
    EventEntry(ZR_LOG_WARNING, m_buffer, Fallback::AsError);
    ++m_warnings;
}

void FbxLogMsg::LogError(const char *format, ...)
{
    FBX_FORMAT_ARGS(format);
    EventEntry(ZR_LOG_ERROR, m_buffer, Fallback::AsError);
    ++m_errors;
}

void FbxLogMsg::ReportWarning(const char *format, ...)
{
    FBX_FORMAT_ARGS(format);
    // The fallback is a plain line because the user is shown the text anyway. ShowFormatted reads
    // m_buffer again, so nothing may be formatted between these two calls. The warning and error
    // counters are left alone.
    EventEntry(ZR_LOG_WARNING, m_buffer, Fallback::AsLine);
    ShowFormatted(ZR_LOG_WARNING);
}

void FbxLogMsg::ReportError(const char *format, ...)
{
    FBX_FORMAT_ARGS(format);
    EventEntry(ZR_LOG_ERROR, m_buffer, Fallback::AsLine);
    ShowFormatted(ZR_LOG_ERROR);
}

#undef FBX_FORMAT_ARGS

void FbxLogMsg::EventEntry(ZrResult code, const char *text, Fallback fallback)
{
    // The fallback is used only when the event log itself is missing, not when creating an entry
    // fails.
    if (!m_eventLog.IsSet()) {
        if (fallback == Fallback::AsError)
            AddError(text);
        else
            AddInfo(text);
        return;
    }
    void *raw = nullptr;
    if (!m_logService || ZR_FAILED((*m_logService)->NewEntry(m_logService, code, text, &raw)) || !raw)
        return;
    // The entry stays in m_current after it is added, because LogEntryDetail nests its lines under
    // it.
    if (m_current.TakeFrom(raw))
        m_eventLog.AddEntry(m_current.RawPointer());
}

void FbxLogMsg::LogEntryDetail(const char *text)
{
    // Needs both a log and an earlier entry; otherwise the line is still kept, as plain
    // information.
    if (!m_eventLog.IsSet() || !m_current.IsSet()) {
        AddInfo(OrEmpty(text));
        return;
    }
    NestLine(m_logService, m_current, OrEmpty(text));
}

void FbxLogMsg::LogWarningLines(const char *title, const std::vector<std::string> &lines)
{
    // The title must go first: it creates the entry under which the lines are nested. An empty
    // list logs the title alone.
    EventEntry(ZR_LOG_WARNING, OrEmpty(title), Fallback::AsError);
    for (const std::string &line : lines)
        LogEntryDetail(line.c_str());
}

namespace {

// A fresh message object of the host, or an empty wrapper.
CZrUser_Message AllocateMessage(vt_IZrMessageService **service)
{
    CZrUser_Message message;
    void *raw = nullptr;
    if (service && ZR_SUCCEEDED((*service)->Allocate(service, &raw)))
        message.TakeFrom(raw);
    return message;
}

void Show(const CZrUser_Message &message)
{
    // Without the display service nothing is shown; the callers have already written their log
    // entry.
    if (auto *display = GetGlobalService<vt_IZrMessageDisplayService>())
        (*display)->ShowMessage(display, message.RawPointer(), 0, 0, 0);
}

} // namespace

void FbxLogMsg::ShowFormatted(ZrResult code)
{
    CZrUser_Message message = AllocateMessage(GetGlobalService<vt_IZrMessageService>());
    // Only the display is lost here, since the caller has logged the text already.
    if (!message.IsSet())
        return;
    message.SetCode(code);
    message.SetMessage("common", nullptr, 2020);
    message.SetArgumentString(1, m_buffer);
    Show(message);
}

void FbxLogMsg::ReportTableMessage(ZrResult code, const char *table, const char *key)
{
    auto *service = GetGlobalService<vt_IZrMessageService>();
    CZrUser_Message message = AllocateMessage(service);
    std::string text;
    if (message.IsSet()) {
        message.SetMessage(table, key, 0);
        message.SetCode(code);
        // The finished wording is read back from the host so that the log and the display agree.
        // The service can be used unchecked here, because a set message can only have come from
        // it.
        ReadHostText(
            [&](char *buffer, uint32_t size) {
                return (*service)->MessageText(service, message.RawPointer(), buffer, size);
            },
            text);
    }
    // Logged even when no message could be allocated; the text is then empty, but the code is
    // still recorded.
    EventEntry(code, text.c_str(), Fallback::AsLine);
    if (message.IsSet())
        Show(message);
}

void FbxLogMsg::LogMatrix(const char *name, const double matrix[4][4])
{
    // Logs the name and then one line per first index of the array. "%f" keeps six decimals, so an
    // entry of 1e-7 appears as 0.000000.
    LogDetail("matrix:\"%s\"", OrEmpty(name));
    for (int row = 0; row < 4; ++row)
        LogDetail("   %f %f %f %f", matrix[row][0], matrix[row][1], matrix[row][2], matrix[row][3]);
}
