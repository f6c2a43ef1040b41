// Values from the host's value service: kinds, conversions, hint texts and module values.
#include <orvo/host.hpp>
#include <orvo/host_adapter.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using orvo::InterfaceRef;

class ValueServiceTest : public testing::Test {
protected:
    ValueServiceTest()
    {
        service_ = InterfaceRef::retain(host_.context()).query(IID_IZrValueService);
        svc_ = service_.as<vt_IZrValueService>();
    }

    // A refused type leaves the pointer null and the returned reference empty, so callers that
    // expect an error ignore the result.
    InterfaceRef create(const char *type, ZrResult expected = ZR_OK)
    {
        void *value = nullptr;
        EXPECT_EQ((*svc_)->CreateValue(svc_, type, &value), expected) << type;
        return InterfaceRef::adopt(value);
    }

    static std::string text(vt_IZrValue **v)
    {
        // The text must fit in 64 bytes with its terminator, or the check for ZR_OK fails.
        char buffer[64];
        EXPECT_EQ((*v)->GetString(v, buffer, sizeof buffer), ZR_OK);
        return buffer;
    }

    orvo::Host host_;
    InterfaceRef service_;
    vt_IZrValueService **svc_ = nullptr;
};

TEST_F(ValueServiceTest, PlainTypesHaveTheirKindAndConvertOnlyWhatFits)
{
    // Several type names share a kind: 1 holds an integer, 2 a floating-point number and 3 a
    // string. The service must report the same number for the name as the created value does for
    // itself.
    const struct {
        const char *type;
        uint32_t kind;
    } kinds[] = {{"integer", 1}, {"boolean", 1}, {"float", 2}, {"distance", 2}, {"time", 2}, {"string", 3}};
    for (const auto &k : kinds) {
        InterfaceRef value = create(k.type);
        auto **v = value.as<vt_IZrValue>();
        EXPECT_EQ((*v)->Type(v), k.kind) << k.type;
        uint32_t code = 0;
        EXPECT_EQ((*svc_)->ValueType(svc_, k.type, &code), ZR_OK);
        EXPECT_EQ(code, k.kind);
    }

    InterfaceRef integer = create("integer");
    auto **i = integer.as<vt_IZrValue>();
    EXPECT_EQ((*i)->SetString(i, "42"), ZR_OK);
    int32_t n = 0;
    EXPECT_EQ((*i)->GetInt(i, &n), ZR_OK);
    EXPECT_EQ(n, 42);
    EXPECT_EQ((*i)->SetString(i, "2.5"), ZR_E_INVALID);
    EXPECT_EQ((*i)->SetString(i, "many"), ZR_E_INVALID);
    // 1e12 is beyond the range of int32_t. It is refused rather than cut down, and after three
    // refused settings the value still reads 42.
    EXPECT_EQ((*i)->SetFlt(i, 1e12), ZR_E_INVALID);
    EXPECT_EQ(text(i), "42");

    InterfaceRef distance = create("distance");
    auto **d = distance.as<vt_IZrValue>();
    EXPECT_EQ((*d)->SetFlt(d, 0.001), ZR_OK);
    EXPECT_EQ(text(d), "0.001");
    InterfaceRef words = create("string");
    auto **w = words.as<vt_IZrValue>();
    EXPECT_EQ((*w)->SetString(w, "not a number"), ZR_OK);
    EXPECT_EQ((*w)->GetInt(w, &n), ZR_E_INVALID);

    // Copy and Clone keep the value; a copy takes the destination's kind.
    EXPECT_EQ((*w)->Copy(w, distance.get()), ZR_OK);
    // The source was a distance, kind 2, yet the destination stays a string and takes the number
    // as its text.
    EXPECT_EQ((*w)->Type(w), 3u);
    EXPECT_EQ(text(w), "0.001");
    void *clone = nullptr;
    ASSERT_EQ((*d)->Clone(d, &clone), ZR_OK);
    InterfaceRef copy = InterfaceRef::adopt(clone);
    double f = 0;
    EXPECT_EQ((*copy.as<vt_IZrValue>())->GetFlt(copy.as<vt_IZrValue>(), &f), ZR_OK);
    EXPECT_EQ(f, 0.001);

    // Room for two characters and the terminator: "0.001" is cut to "0.", still properly ended,
    // and the return code tells that it was cut.
    char small[3];
    EXPECT_EQ((*w)->GetString(w, small, sizeof small), ZR_E_SHORTBUFFER);
    EXPECT_STREQ(small, "0.");
}

TEST_F(ValueServiceTest, UnknownTypesAreRefusedAndModuleTypesComeFromTheirServer)
{
    create("nosuch", ZR_E_NOTFOUND);
    uint32_t code = 0;
    EXPECT_EQ((*svc_)->ValueType(svc_, "nosuch", &code), ZR_E_NOTFOUND);
    // A name with a leading '+' belongs to a module and gets a code even before any server is
    // registered for it. The code must stay clear of the three plain kinds.
    EXPECT_EQ((*svc_)->ValueType(svc_, "+shapecanvas.canvas", &code), ZR_OK);
    EXPECT_NE(code, 1u);
    EXPECT_NE(code, 2u);
    EXPECT_NE(code, 3u);

    create("+shapecanvas.canvas", ZR_E_NOTFOUND);   // no module serves it yet
    std::string asked;
    // The server is registered under the name without the '+', and that is also the name it is
    // asked for. The lambda writes to asked by reference, so asked must outlive the calls made
    // here.
    host_.services().servers.add("shapecanvas.canvas", IID_IZrValue, [&asked](const char *name, const ZrGuid &, void **out) {
        asked = name;
        *out = nullptr;   // success without an object is no value either
        return ZR_OK;
    });
    // The same request now finds a server, so the error changes from not found to no object.
    create("+shapecanvas.canvas", ZR_E_NOOBJECT);
    EXPECT_EQ(asked, "shapecanvas.canvas");
}

TEST_F(ValueServiceTest, HintTextsDecodeByNameOrNumberAndEncodeBack)
{
    // The entry with a null name ends the table. Value 2 is left out on purpose of the cases
    // below, which use it as a number without a name.
    const ZrTextHint hints[] = {{0, "None"}, {1, "Joint"}, {3, "Marker"}, {-1, nullptr}};
    const struct {
        const char *text;
        ZrResult rc;
        int32_t value;
    } decodes[] = {{"Joint", ZR_OK, 1}, {"marker", ZR_OK, 3}, {"2", ZR_OK, 2}, {"-7", ZR_OK, -7},
                   {"Bone", ZR_E_NOTFOUND, 0}, {"", ZR_E_NOTFOUND, 0}, {"1x", ZR_E_NOTFOUND, 0}};
    for (const auto &d : decodes) {
        int32_t value = 0;
        EXPECT_EQ((*svc_)->TextHintDecode(svc_, d.text, hints, &value), d.rc) << d.text;
        // The value is compared only on success; for a refused text the table's 0 is a filler.
        // Names match regardless of case, as "marker" shows, and "1x" fails because a number must
        // take up the whole text.
        if (d.rc == ZR_OK) {
            EXPECT_EQ(value, d.value) << d.text;
        }
    }
    char buffer[16];
    EXPECT_EQ((*svc_)->TextHintEncode(svc_, 3, hints, buffer, sizeof buffer), ZR_OK);
    EXPECT_STREQ(buffer, "Marker");
    // No hint has the value 2, so its digits are written instead, which decode back to 2.
    EXPECT_EQ((*svc_)->TextHintEncode(svc_, 2, hints, buffer, sizeof buffer), ZR_OK);
    EXPECT_STREQ(buffer, "2");
    // Without a table even 1, which is "Joint" above, comes out as digits.
    EXPECT_EQ((*svc_)->TextHintEncode(svc_, 1, nullptr, buffer, sizeof buffer), ZR_OK);
    EXPECT_STREQ(buffer, "1");
}

} // namespace
