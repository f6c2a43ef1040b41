/*
 * Opens, closes and tests the output stream; opening empties an existing file and turns output
 * back on, and without a stream the file counts as bad.
 */
#include "output_file.hpp"

bool COutputFile::Open(const char *fileName, std::ios::openmode mode)
{
    m_name = fileName ? fileName : "";
    m_stream = std::make_unique<std::ofstream>(m_name, mode | std::ios::out | std::ios::trunc);
    m_enabled = true;
    return m_stream->good();
}

void COutputFile::Close()
{
    m_name.clear();
    m_stream.reset();
}

bool COutputFile::IsBad() const
{
    if (!m_stream)
        return true;
    if (m_stream->eof())
        return false;
    return m_stream->fail();
}
