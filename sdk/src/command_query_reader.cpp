/*
 * Spawns a command by name, queries one of its arguments and reads the resulting values one at a
 * time. The constructor obtains the command and its attributes, Query fills the value array and
 * goes back to index 0, and SetIndex chooses the entry that the getters read. A Query must succeed
 * before there are values; without them Count, GetInt and GetFloat answer 0. The wrappers, the
 * argument number and the index all sit in one private record.
 */
#include <zrsdk/command_query_reader.hpp>
#include <zrsdk/global_cache.hpp>

struct pv_CommandQueryReader {
    vt_IZrCommandService **service = GetGlobalService<vt_IZrCommandService>();
    CZrUser_Command command;
    CZrUser_Attributes attributes;
    CZrUser_ValueArray values;
    int32_t argument = 0;
    int32_t index = 0;

    ~pv_CommandQueryReader()
    {
        // Released in the reverse of the order they were obtained, with the command last because
        // the attributes and values come from it.
        values.Clear();
        attributes.Clear();
        command.Clear();
    }
};

CZrCommandQueryReader::CZrCommandQueryReader(const char *command)
    : m_record(std::make_unique<pv_CommandQueryReader>())
{
    auto **service = m_record->service;
    void *raw = nullptr;
    // Each step needs the one before it. If one fails, the command or the attributes stay unset,
    // and later calls find that out through IsSet.
    if (service && ZR_SUCCEEDED((*service)->SpawnCommand(service, nullptr, command, &raw)) &&
        m_record->command.TakeFrom(raw))
        m_record->attributes.SetFrom(m_record->command.RawPointer());
}

CZrCommandQueryReader::~CZrCommandQueryReader() = default;

CZrUser_Attributes &CZrCommandQueryReader::Attributes()
{
    return m_record->attributes;
}

bool CZrCommandQueryReader::Query(int32_t argument)
{
    pv_CommandQueryReader &r = *m_record;
    if (!r.command.IsSet() || !r.service)
        return false;
    r.index = 0;
    r.argument = argument;
    // The old values go before the service is asked, so a failed query cannot leave the previous
    // argument's entries readable.
    r.values.Clear();
    void *raw = nullptr;
    if (ZR_FAILED((*r.service)->Query(r.service, r.command.RawPointer(), argument, &raw)))
        return false;
    return r.values.TakeFrom(raw);
}

// Uses the argument number stored by Query, which is kept even when the service call fails; before
// any Query it is 0.
const char *CZrCommandQueryReader::ArgumentType()
{
    const char *type = nullptr;
    if (!m_record->attributes.IsSet() ||
        ZR_FAILED(m_record->attributes.TypeName(uint32_t(m_record->argument), &type)))
        return nullptr;
    return type;
}

uint32_t CZrCommandQueryReader::Count()
{
    return m_record->values.IsSet() ? m_record->values.Count() : 0;
}

void CZrCommandQueryReader::SetIndex(int32_t index)
{
    m_record->index = index;
}

int32_t CZrCommandQueryReader::GetInt()
{
    int32_t value = 0;
    if (m_record->values.IsSet())
        m_record->values.GetInt(uint32_t(m_record->index), &value);
    return value;
}

double CZrCommandQueryReader::GetFloat()
{
    double value = 0.0;
    if (m_record->values.IsSet())
        m_record->values.GetFloat(uint32_t(m_record->index), &value);
    return value;
}

char *CZrCommandQueryReader::GetText(char *buffer, uint32_t length)
{
    // Without values the buffer comes back just as the caller passed it.
    if (m_record->values.IsSet())
        m_record->values.GetString(uint32_t(m_record->index), buffer, length);
    return buffer;
}

ZrResult CZrCommandQueryReader::GetString(std::string &out)
{
    pv_CommandQueryReader &r = *m_record;
    // No values is not an error here: out keeps its content and the answer is ZR_OK.
    if (!r.values.IsSet())
        return ZR_OK;
    const ZrResult code = ReadHostText(
        [&](char *buffer, uint32_t length) { return r.values.GetString(uint32_t(r.index), buffer, length); }, out);
    // A failure leaves as an exception, so a code that reaches the caller is a success code.
    ThrowIfFailed(code);
    return code;
}

ZrResult CZrCommandQueryReader::ResetArguments()
{
    // Without a command there is nothing to reset.
    return m_record->command.IsSet() ? m_record->command.ArgResetAll() : ZR_E_FAILED;
}

ZrResult CZrCommandQueryReader::Hints(const ZrTextHint *&out)
{
    // On this failure out is not written.
    if (!m_record->attributes.IsSet())
        return ZR_E_FAILED;
    out = m_record->attributes.Hints(1u);
    return ZR_OK;
}
