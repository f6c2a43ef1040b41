/*
 * Counts references for objects that delete themselves at the last Release, so they must be
 * created with new.
 */
#include <zrsdk/ref_counted.hpp>
#include <zrsdk/threading.hpp>

int32_t CZrRefCounted::AddRef()
{
    return ZrRaiseCount(m_count);
}

int32_t CZrRefCounted::Release()
{
    // Kept in a local because m_count is gone once the object is deleted.
    const int32_t count = ZrLowerCount(m_count);
    if (count == 0)
        delete this;
    return count;
}
