/*
 * Opens a file for reading, measures it and passes reading progress to an optional monitor. The
 * monitor may be set before or after the file is opened; m_startPending makes sure it is
 * initialised at most once for each opened file, with that file's size.
 */
#include "input_file.hpp"

bool CInputFile::Open(const char *fileName)
{
    m_name = fileName ? fileName : "";
    m_file.reset(std::fopen(m_name.c_str(), "rb"));
    if (!m_file) {
        result = ZR_E_NOTFOUND;
        return false;
    }
    std::FILE *f = m_file.get();
    const bool sized = std::fseek(f, 0, SEEK_END) == 0;
    const long end = sized ? std::ftell(f) : -1;
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0 || std::ferror(f)) {
        result = ZR_E_READ;
        return false;
    }
    // Files of 4 GB and more report a saturated size; reading them is not limited by it.
    size = end > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(end);
    read = 0;
    m_startPending = true;
    result = ZR_OK;
    if (m_monitor.IsSet())
        StartMonitor();
    return true;
}

void CInputFile::Close()
{
    result = ZR_NO;
    m_name.clear();
    m_monitor.Clear();
    m_startPending = false;
    m_file.reset();
}

void CInputFile::SetMonitor(void *monitor)
{
    m_monitor.SetFrom(monitor);
    if (m_monitor.IsSet() && m_startPending)
        StartMonitor();
}

void CInputFile::StartMonitor()
{
    m_monitor.Initialize(size);
    // Bytes read before the monitor came are not reported later: attached at 500, a report at 620
    // sends 120.
    reported = read;
    m_startPending = false;
}

bool CInputFile::ReportProgress()
{
    if (!m_monitor.IsSet() || read <= reported)
        return true;
    const ZrResult rc = m_monitor.Increment(read - reported);
    // Moved on before the code is checked, so refused bytes are not sent twice.
    reported = read;
    if (ZR_FAILED(rc)) {
        result = rc;
        return false;
    }
    return true;
}
