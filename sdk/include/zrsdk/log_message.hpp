// Entries in one log subsystem of the host's event log.
//
//   class CMyLog : public CZrLogMessage {
//   public:
//       CMyLog() : CZrLogMessage("io-status") {}
//       const char *GetFormat() override { return "fbx2013"; }
//       const char *GetVersion() override { return "1"; }
//   };
//   log.BeginInfo("Loading nodes");   // "fbx2013: <caption 2402>" with the line below it
//   log.AddInfo("12 nodes");          // nested under the current entry
//
// Captions come from the host's message table "common" (2402 information, 2401 error, with
// "load/save" and "load/save error" when tables may not be read); each is fetched once.
// Nothing is written, and nothing thrown, when the subsystem's log cannot be had.
#pragma once

#include <zrsdk/wrappers.hpp>

#include <orvo_abi/interface.h>
#include <orvo_abi/log.h>

#include <memory>

struct pv_LogMessage;

class CZrLogMessage {
public:
    // The subsystem text is kept, not copied: it must outlive the object.
    explicit CZrLogMessage(const char *subsystem);
    virtual ~CZrLogMessage();
    CZrLogMessage(const CZrLogMessage &) = delete;
    CZrLogMessage &operator=(const CZrLogMessage &) = delete;

    virtual const char *GetFormat() = 0;
    virtual const char *GetVersion() = 0;
    virtual const char *GetNotice() { return nullptr; }

    bool EnsureLog();
    void BeginInfo(const char *text);
    void AddInfo(const char *text);
    void AddError(const char *text);
    void AddLine(ZrResult kind, const char *title, const char *caption, const char *text);
    void WriteEntry(ZrResult kind, const char *title, const char *caption, const char *text);

protected:
    // A new information line with the text, nested under the entry; nothing without a service.
    static void NestLine(vt_IZrLogService **service, const CZrUser_LogEntry &entry, const char *text);

private:
    std::unique_ptr<pv_LogMessage> m_record;
};
