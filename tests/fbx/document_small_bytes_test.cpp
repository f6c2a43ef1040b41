// Names and values hold their bytes as a view, inline or on the heap; copies, moves and
// assignments between the three must keep the bytes and own nothing twice (run under ASan).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "fbx/document/record.hpp"
#include "fbx/document/small_bytes.hpp"

using namespace fbx::doc;

namespace {

// Lengths either side of what fits inline.
const std::vector<std::size_t> kLengths = {0, 1, 8, 14, 15, 16, 17, 300};

std::string textOf(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

} // namespace

TEST(DocumentSmallBytes, CopiesMovesAndAssignmentsKeepTheBytes)
{
    for (std::size_t n : kLengths) {
        SCOPED_TRACE(n);
        std::string source = textOf(n);
        const SmallBytes owned = SmallBytes::copy(source);
        const SmallBytes viewed = SmallBytes::view(source);
        EXPECT_TRUE(owned.owned());
        EXPECT_FALSE(viewed.owned());

        SmallBytes copied = owned;
        SmallBytes moved = SmallBytes(owned);
        SmallBytes from = SmallBytes::copy("something else entirely, long enough for the heap");
        SmallBytes assigned = SmallBytes::copy("x");
        assigned = from;   // heap over inline
        from = owned;      // whatever over heap
        assigned = moved;  // copy-assign over heap
        SmallBytes target = SmallBytes::view("v");
        target = std::move(moved);
        EXPECT_EQ(moved.text(), ""); // NOLINT(bugprone-use-after-move): a moved-from holder is empty
        target = target;             // self-assignment keeps the bytes

        source.assign(n, '#'); // owned copies must not see the source change, views must
        for (const SmallBytes *b : std::initializer_list<const SmallBytes *>{&owned, &copied, &from, &assigned, &target})
            EXPECT_EQ(b->text(), textOf(n));
        EXPECT_EQ(viewed.text(), source);
    }
}

TEST(DocumentSmallBytes, ScalarsKeepEveryBitThroughCopiesAndListGrowth)
{
    const std::vector<Value> scalars = {
        Value::int64(std::numeric_limits<std::int64_t>::min()), Value::int64(-1), Value::int32(0),
        Value::float64(-0.0), Value::float64(std::numeric_limits<double>::quiet_NaN()),
        Value::float64(std::numeric_limits<double>::denorm_min()), Value::float32(-std::numeric_limits<float>::infinity()),
        Value::character('T')};
    Record record("Scalars");
    for (int round = 0; round < 20; ++round) // grows the list through several moves
        for (const Value &v : scalars)
            record.values().push_back(v);
    const Record copy = record;
    for (std::size_t i = 0; i < copy.values().size(); ++i) {
        const Value &v = copy.values()[i];
        const Value &expected = scalars[i % scalars.size()];
        EXPECT_EQ(v.type(), expected.type());
        EXPECT_EQ(v, expected) << i;
        EXPECT_EQ(v.payload(), ""); // a scalar has no stored bytes
    }
    EXPECT_TRUE(std::signbit(*copy.values()[3].asNumber()));
    EXPECT_TRUE(std::isnan(*copy.values()[4].asNumber()));
    EXPECT_EQ(*copy.values()[0].asInt(), std::numeric_limits<std::int64_t>::min());
}

TEST(DocumentSmallBytes, OwnedNamesAndStringsSurviveTheRecordsThatHeldThem)
{
    std::vector<Record> kept;
    for (std::size_t n : kLengths) {
        std::string name = textOf(n);
        Record r(name, {});
        r.values().push_back(Value::string(textOf(n + 1)));
        r.values().push_back(Value::raw(textOf(n)));
        r.add(name, {Value::string(name)});
        name.assign(n, '#');
        kept.push_back(r);
        kept.push_back(std::move(r));
    }
    kept.erase(kept.begin()); // shifts every record down by move assignment
    const std::vector<Record> copies = kept;
    kept.clear();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::size_t n = kLengths[(i + 1) / 2];
        SCOPED_TRACE(n);
        const Record &r = copies[i];
        EXPECT_EQ(r.name(), textOf(n));
        EXPECT_EQ(r.offset(), kNoOffset);
        EXPECT_EQ(r.values()[0].asString(), textOf(n + 1));
        EXPECT_EQ(r.values()[1].asBytes(), textOf(n));
        ASSERT_NE(r.child(textOf(n)), nullptr);
        EXPECT_EQ(r.child(textOf(n))->values()[0].asString(), textOf(n));
    }
}
