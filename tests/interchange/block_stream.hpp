// An in-memory block stream: what the host hands an options object to write itself to or
// read itself from. Values are kept with their kind; reading past the end, or a value of
// another kind, fails as the host's reader does.
#pragma once

#include <orvo_abi/stream.h>

#include <cstdint>
#include <variant>
#include <vector>

// Values written through the Writer() pointer are appended to one vector of ints and doubles, and
// the Reader() pointer hands them out again from readPosition. Both pointers lead to a Face, which
// the caller uses as an interface pointer and the callbacks use to find the stream that owns it.
// Writing leaves readPosition alone, so one object can be written and then read back from the
// start.
class BlockStream {
public:
    using Value = std::variant<int32_t, double>;

    BlockStream();
    explicit BlockStream(std::vector<Value> values) : BlockStream() { this->values = std::move(values); }
    // The faces hold the addresses of this object and its tables, so a copied face would still
    // point into the source object.
    BlockStream(const BlockStream &) = delete;
    BlockStream &operator=(const BlockStream &) = delete;

    void *Writer() { return &m_writer; }
    void *Reader() { return &m_reader; }

    std::vector<Value> values;
    std::size_t readPosition = 0;

private:
    template <class T>
    ZrResult Read(T *out, uint32_t count, uint32_t *read);

    // The table pointer must stay the first member: the address of a Face is passed as the
    // interface pointer, and callers find the function table at its start.
    struct Face {
        const void *table;
        BlockStream *owner;
    };
    static BlockStream &Of(void *self) { return *static_cast<Face *>(self)->owner; }

    vt_IZrBlockWrite m_writeTable{};
    vt_IZrBlockRead m_readTable{};
    Face m_writer{&m_writeTable, this};
    Face m_reader{&m_readTable, this};
};

template <class T>
ZrResult BlockStream::Read(T *out, uint32_t count, uint32_t *read)
{
    *read = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Values delivered before a failure stay consumed and counted. With 1, 2, 3.5 stored,
        // asking for three ints gives 1 and 2, sets *read to 2 and fails; readPosition stays at
        // 3.5, so a read of doubles can go on from there.
        if (readPosition >= values.size() || !std::holds_alternative<T>(values[readPosition]))
            return ZR_E_READ;
        out[i] = std::get<T>(values[readPosition++]);
        ++*read;
    }
    return ZR_OK;
}

inline BlockStream::BlockStream()
{
    // Both faces answer only their own interface; the stream lives on the test's stack.
    m_writeTable.QueryInterface = [](vt_IZrBlockWrite **self, const ZrGuid *iid, void **out) {
        *out = ZrGuidEqual(iid, &IID_IZrBlockWrite) ? static_cast<void *>(self) : nullptr;
        return *out ? ZR_OK : ZR_E_NOINTERFACE;
    };
    // Nothing is counted, so a Release never ends the stream.
    m_writeTable.AddRef = [](vt_IZrBlockWrite **) { return 1; };
    m_writeTable.Release = [](vt_IZrBlockWrite **) { return 1; };
    m_writeTable.WriteInts = [](vt_IZrBlockWrite **self, const int32_t *v, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            Of(self).values.emplace_back(v[i]);
        return ZR_OK;
    };
    m_writeTable.WriteDoubles = [](vt_IZrBlockWrite **self, const double *v, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            Of(self).values.emplace_back(v[i]);
        return ZR_OK;
    };
    m_readTable.QueryInterface = [](vt_IZrBlockRead **self, const ZrGuid *iid, void **out) {
        *out = ZrGuidEqual(iid, &IID_IZrBlockRead) ? static_cast<void *>(self) : nullptr;
        return *out ? ZR_OK : ZR_E_NOINTERFACE;
    };
    m_readTable.AddRef = [](vt_IZrBlockRead **) { return 1; };
    m_readTable.Release = [](vt_IZrBlockRead **) { return 1; };
    m_readTable.ReadInts = [](vt_IZrBlockRead **self, int32_t *v, uint32_t n, uint32_t *read) {
        return Of(self).Read(v, n, read);
    };
    m_readTable.ReadDoubles = [](vt_IZrBlockRead **self, double *v, uint32_t n, uint32_t *read) {
        return Of(self).Read(v, n, read);
    };
}
