// The objects of one read by their file id: open addressing over one block sized from the
// number of object records, so reading an object adds no allocation of its own.
//
//   ObjectIdTable ids;  ids.Reserve(records);
//   ids.Insert(id, object);     // false when the id is there already
//   ids.Find(id);               // null when absent
//
// Id 0 names the scene itself and is never stored: it marks an empty slot.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fbx {
class FbxObject;
}

namespace fbx::io {

class ObjectIdTable
{
public:
    void Reserve(std::size_t count)
    {
        // At most half full, so a probe run stays short.
        const std::size_t wanted = std::bit_ceil(2 * count + 2);
        if (wanted > mSlots.size())
            Rehash(wanted);
    }

    bool Insert(std::int64_t id, FbxObject *object)
    {
        if (id == 0)
            return false;
        if (2 * (mCount + 1) > mSlots.size())
            Rehash(2 * mSlots.size());
        Slot &s = mSlots[SlotOf(id)];
        if (s.id == id)
            return false;
        s = {id, object};
        ++mCount;
        return true;
    }

    FbxObject *Find(std::int64_t id) const
    {
        if (id == 0)
            return nullptr;
        const Slot &s = mSlots[SlotOf(id)];
        return s.id == id ? s.object : nullptr;
    }

    bool Contains(std::int64_t id) const { return Find(id) != nullptr; }

    // Where a probe for `id` begins, for a caller to prefetch: in a big table every run of ids
    // is a miss, and asking a few records ahead overlaps them. (GCC 12 drops a prefetch made in
    // a helper of its own as a call without effects, so the caller issues it.)
    const void *HomeAddress(std::int64_t id) const { return mSlots.data() + Home(id); }

private:
    static constexpr unsigned kRunBits = 2; // a run fills one cache line

    struct Slot
    {
        std::int64_t id = 0;
        FbxObject *object = nullptr;
    };

    // Where the probe for `id` starts.
    std::size_t Home(std::int64_t id) const
    {
        // Files number their objects in runs and at random: the finaliser spreads both, four
        // ids at a time, so a run read in file order walks the table as it walks the file
        // instead of missing the cache at every id.
        const auto bits = static_cast<std::uint64_t>(id);
        std::uint64_t h = bits >> kRunBits;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h = h << kRunBits | (bits & ((1u << kRunBits) - 1));
        return static_cast<std::size_t>(h) & (mSlots.size() - 1);
    }

    // The slot holding `id`, else the empty one where it would go.
    std::size_t SlotOf(std::int64_t id) const
    {
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t i = Home(id);; i = (i + 1) & mask)
            if (mSlots[i].id == id || mSlots[i].id == 0)
                return i;
    }

    void Rehash(std::size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(mSlots);
        for (const Slot &s : old)
            if (s.id != 0)
                mSlots[SlotOf(s.id)] = s;
    }

    // Never empty, so a slot's address can always be taken.
    std::vector<Slot> mSlots = std::vector<Slot>(16);
    std::size_t mCount = 0;
};

} // namespace fbx::io
