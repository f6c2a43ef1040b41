/*
 * Writes captioned entries to the log of one host subsystem and nests later lines under the newest
 * entry. BeginInfo and AddError go through WriteEntry, which makes its entry the current one.
 * AddInfo then nests its text there, or begins an entry if there is none. Log, services and
 * captions are fetched on need and kept, so something missing at construction can still be found
 * by a later call.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/log_message.hpp>
#include <zrsdk/result.hpp>
#include <zrsdk/wrappers.hpp>

#include <orvo_abi/log.h>
#include <orvo_abi/message.h>
#include <orvo_abi/thread.h>

#include <string>

struct pv_LogMessage {
    // Only the pointer is kept, so the string given to the constructor must outlive the object.
    const char *subsystem;
    std::string errorCaption;
    std::string infoCaption;
    vt_IZrLogService **logService = nullptr;
    vt_IZrMessageService **messageService = nullptr;
    CZrUser_Log log;
    CZrUser_LogEntry current;

    bool MakeSureOfLog();
    const std::string &CaptionText(std::string &caption, int32_t number, const char *fallback);
    bool NewEntry(ZrResult kind, const char *text, CZrUser_LogEntry &entry) const;
};

// A failed lookup leaves the log unset and is tried again on the next call. Once this has returned
// true, logService is set too, which NewEntry relies on.
bool pv_LogMessage::MakeSureOfLog()
{
    if (log.IsSet())
        return true;
    if (!logService)
        logService = GetGlobalService<vt_IZrLogService>();
    if (!messageService)
        messageService = GetGlobalService<vt_IZrMessageService>();
    if (!logService)
        return false;
    void *raw = nullptr;
    if (ZR_SUCCEEDED((*logService)->SubSystemLookup(logService, subsystem, &raw)))
        log.TakeFrom(raw);
    return log.IsSet();
}

// An empty caption means not yet resolved, so a failed message lookup returns empty text and is
// repeated next time. If the thread service is missing or forbids table lookups, the fallback is
// stored instead and stays for the life of the object.
const std::string &pv_LogMessage::CaptionText(std::string &caption, int32_t number, const char *fallback)
{
    if (!caption.empty())
        return caption;
    auto *threads = GetGlobalService<vt_IZrThreadService>();
    if (!threads || (*threads)->TableLookupAllowed(threads) == 0) {
        caption = fallback;
        return caption;
    }
    if (!messageService)
        return caption;
    void *raw = nullptr;
    CZrUser_Message message;
    if (ZR_FAILED((*messageService)->Allocate(messageService, &raw)) || !message.TakeFrom(raw))
        return caption;
    message.SetMessage("common", nullptr, number);
    ReadHostText(
        [&](char *buffer, uint32_t size) {
            return (*messageService)->MessageText(messageService, message.RawPointer(), buffer, size);
        },
        caption);
    return caption;
}

bool pv_LogMessage::NewEntry(ZrResult kind, const char *text, CZrUser_LogEntry &entry) const
{
    void *raw = nullptr;
    return ZR_SUCCEEDED((*logService)->NewEntry(logService, kind, text, &raw)) && entry.TakeFrom(raw);
}

CZrLogMessage::CZrLogMessage(const char *subsystem) : m_record(std::make_unique<pv_LogMessage>())
{
    m_record->subsystem = subsystem;
    m_record->logService = GetGlobalService<vt_IZrLogService>();
    m_record->messageService = GetGlobalService<vt_IZrMessageService>();
}

CZrLogMessage::~CZrLogMessage() = default;

bool CZrLogMessage::EnsureLog()
{
    return m_record->MakeSureOfLog();
}

void CZrLogMessage::WriteEntry(ZrResult kind, const char *title, const char *caption, const char *text)
{
    pv_LogMessage &r = *m_record;
    if (!r.MakeSureOfLog())
        return;
    // Title "mesh" and caption "load/save" give "mesh: load/save"; an empty caption leaves out the
    // colon as well.
    std::string entryText = title ? title : "";
    if (caption && *caption)
        entryText += std::string(": ") + caption;
    CZrUser_LogEntry entry;
    CZrUser_LogEntry line;
    // Both the entry and its line are made before anything is attached, so a failure here leaves
    // the log and the current entry as they were.
    if (!r.NewEntry(kind, entryText.c_str(), entry) || !r.NewEntry(ZR_LOG_INFO, text, line))
        return;
    if (ZR_FAILED(entry.AddEntry(line.RawPointer())))
        return;
    // The entry joins the log with its line already inside, then becomes the one that AddInfo
    // nests under.
    r.log.AddEntry(entry.RawPointer());
    r.current.CopyFrom(entry);
}

void CZrLogMessage::BeginInfo(const char *text)
{
    if (!m_record->MakeSureOfLog())
        return;
    const std::string caption = m_record->CaptionText(m_record->infoCaption, 2402, "load/save");
    WriteEntry(ZR_LOG_INFO, GetFormat(), caption.c_str(), text);
}

void CZrLogMessage::AddError(const char *text)
{
    // Checked ahead of the caption, since without a log the message lookup would be wasted.
    if (!m_record->MakeSureOfLog())
        return;
    const std::string caption = m_record->CaptionText(m_record->errorCaption, 2401, "load/save error");
    // The entry is written with the warning kind and becomes current, so AddInfo lines that follow
    // end up under the error.
    WriteEntry(ZR_LOG_WARNING, GetFormat(), caption.c_str(), text);
}

void CZrLogMessage::AddInfo(const char *text)
{
    pv_LogMessage &r = *m_record;
    if (!r.current.IsSet()) {
        BeginInfo(text);
        return;
    }
    NestLine(r.logService, r.current, text);
}

void CZrLogMessage::NestLine(vt_IZrLogService **service, const CZrUser_LogEntry &entry, const char *text)
{
    // The line is only handed on: it needs no interface of its own, just the reference
    // the service gave, returned once the entry holds the line.
    void *line = nullptr;
    if (service && ZR_SUCCEEDED((*service)->NewEntry(service, ZR_LOG_INFO, text, &line)) && line) {
        entry.AddEntry(line);
        ZrRelease(line);
    }
}

// Kind, title and caption count only when no entry is current. Otherwise the text is nested as a
// plain information line and the other three are dropped.
void CZrLogMessage::AddLine(ZrResult kind, const char *title, const char *caption, const char *text)
{
    if (m_record->current.IsSet())
        AddInfo(text);
    else
        WriteEntry(kind, title, caption, text);
}
