/*
 * Looks up a user value by name through the host's service and reads it as a number or text.
 * Lookup has to succeed before the getters have a value to read, and they share the one it stored
 * in the record.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/user_value_reader.hpp>
#include <zrsdk/wrappers.hpp>

struct pv_UserValueReader {
    vt_IZrUserValueService **service = GetGlobalService<vt_IZrUserValueService>();
    CZrUser_UserValue value;
};

CZrUserValueReader::CZrUserValueReader() : m_record(std::make_unique<pv_UserValueReader>()) {}

CZrUserValueReader::~CZrUserValueReader() = default;

bool CZrUserValueReader::Lookup(const char *name)
{
    auto **service = m_record->service;
    if (!service)
        return false;
    void *raw = nullptr;
    if (ZR_FAILED((*service)->Lookup(service, name, &raw)))
        return false;
    return m_record->value.TakeFrom(raw);
}

// -1 means no value, a failed read or a stored -1; the caller cannot tell them apart.
int32_t CZrUserValueReader::GetInt()
{
    int32_t value = -1;
    if (!m_record->value.IsSet() || ZR_FAILED(m_record->value.GetInt(&value)))
        return -1;
    return value;
}

double CZrUserValueReader::GetFloat()
{
    double value = -1.0;
    if (!m_record->value.IsSet() || ZR_FAILED(m_record->value.GetFloat(&value)))
        return -1.0;
    return value;
}

const char *CZrUserValueReader::GetText()
{
    const char *text = nullptr;
    if (!m_record->value.IsSet() || ZR_FAILED(m_record->value.Text(&text)))
        return nullptr;
    return text;
}

// Having no value is not an error here: the result is ZR_OK and out keeps its old text. Only a
// real read reaches ThrowIfFailed.
ZrResult CZrUserValueReader::GetString(std::string &out)
{
    CZrUser_UserValue &value = m_record->value;
    if (!value.IsSet())
        return ZR_OK;
    const ZrResult code = ReadHostText([&](char *buffer, uint32_t length) { return value.GetString(buffer, length); }, out);
    ThrowIfFailed(code);
    return code;
}
