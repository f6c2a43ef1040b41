// The saver base's frame of passes, output and messages, with stand-ins for the output and
// the host's monitor and message; walking real scenes is tested through the scene test module.
#include "io_test_support.hpp"

#include <zrsdk/scene_saver.hpp>

namespace {

// An output that records what the saver asks of it.
class RecordingOutput : public CZrFileFormat {
public:
    bool Open(const char *fileName) override
    {
        log += "open;";
        m_fileName = fileName;
        return opens;
    }
    void EnableOutput(bool on) override
    {
        enabled = on;
        log += on ? "on;" : "off;";
    }
    bool IsBad() override { return bad; }
    void Close() override { log += "close;"; }

    std::string log;
    bool opens = true;
    bool bad = false;
    bool enabled = false;
};

class RecordingSaver : public CZrSceneSaver {
public:
    CZrFileFormat *FileFormat() override { return &output; }
    ZrResult SaveScene() override
    {
        output.log += "pass" + std::to_string(Pass()) + (output.enabled ? "+;" : "-;");
        AddCount(5);   // counted in the counting pass only
        Step(2);       // counted, then stepped
        return Pass() == 0 ? countingAnswer : writingAnswer;
    }
    void OnVerify() override
    {
        verified = true;
        MessageById("common", 2020);
        MessageArgInt(1, 42);
    }

    RecordingOutput output;
    ZrResult countingAnswer = ZR_OK;
    ZrResult writingAnswer = ZR_OK;
    bool verified = false;
};

// A message recording the code and text the saver sets.
class Message : public fake::Object {
public:
    Message()
    {
        static const vt_IZrMessage table = [] {
            auto t = fake::CommonTable<vt_IZrMessage>();
            t.SetCode = [](vt_IZrMessage **self, ZrResult code) {
                Of<Message>(self)->code = code;
                return ZR_OK;
            };
            t.SetMessage = [](vt_IZrMessage **self, const char *table, const char *key, int32_t number) {
                Message *m = Of<Message>(self);
                m->text = std::string(table) + "/" + (key ? key : "-") + "/" + std::to_string(number);
                return ZR_OK;
            };
            t.SetArgumentInt = [](vt_IZrMessage **self, int32_t argument, int32_t value) {
                Of<Message>(self)->text += " " + std::to_string(argument) + "=" + std::to_string(value);
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrMessage, &table);
    }
    void *Ptr() { return First(); }

    ZrResult code = ZR_OK;
    std::string text;
};

} // namespace

TEST(SceneSaver, WithoutAMonitorOnlyTheWritingPassRuns)
{
    RecordingSaver saver;
    iotest::Monitor notAScene;   // the walker cannot set up on it: 0x80000009 at the end
    EXPECT_EQ(saver.Save(notAScene.Ptr(), "out.x", nullptr), ZR_E_NOOBJECT);
    EXPECT_EQ(saver.output.log, "open;on;pass1+;close;");
    EXPECT_EQ(saver.Result(), ZR_E_NOOBJECT);   // the record is gone after the save
    EXPECT_EQ(notAScene.refs, 1);
}

TEST(SceneSaver, WithAMonitorTheCountingPassSetsTheTotal)
{
    RecordingSaver saver;
    iotest::Monitor monitor;
    EXPECT_EQ(saver.Save(nullptr, "out.x", monitor.Ptr()), ZR_E_NOOBJECT);
    EXPECT_EQ(saver.output.log, "open;off;pass0-;on;pass1+;close;");
    EXPECT_EQ(monitor.totals, std::vector<uint32_t>{7});
    EXPECT_EQ(monitor.steps, std::vector<uint32_t>{2});
    EXPECT_EQ(monitor.refs, 1);

    iotest::Monitor refusing;
    refusing.refuse = true;
    saver.writingAnswer = ZR_E_NOTFOUND;   // the pass's own failure comes first
    EXPECT_EQ(saver.Save(nullptr, "out.x", refusing.Ptr()), ZR_E_NOTFOUND);
}

TEST(SceneSaver, FailuresOfTheOutputAndOfThePasses)
{
    RecordingSaver failedCount;
    iotest::Monitor monitor;
    failedCount.countingAnswer = ZR_E_OUTOFRANGE;
    EXPECT_EQ(failedCount.Save(nullptr, "out.x", monitor.Ptr()), ZR_E_OUTOFRANGE);
    EXPECT_EQ(failedCount.output.log, "open;off;pass0-;close;");
    EXPECT_TRUE(monitor.totals.empty());

    RecordingSaver unopened;
    unopened.output.opens = false;
    EXPECT_EQ(unopened.Save(nullptr, "out.x", nullptr), ZR_E_FAILED);
    EXPECT_EQ(unopened.output.log, "open;close;");

    RecordingSaver badAtOnce;
    badAtOnce.output.bad = true;
    EXPECT_EQ(badAtOnce.Save(nullptr, "out.x", nullptr), ZR_E_FAILED);
    EXPECT_EQ(badAtOnce.output.log, "open;close;");
}

TEST(SceneSaver, VerifyNeedsAMessageAndReportsThroughIt)
{
    RecordingSaver saver;
    EXPECT_EQ(saver.Verify(nullptr, nullptr), ZR_E_INVALID);
    EXPECT_FALSE(saver.verified);

    Message message;
    EXPECT_EQ(saver.Verify(nullptr, message.Ptr()), ZR_OK);
    EXPECT_TRUE(saver.verified);
    EXPECT_EQ(message.code, 1u);
    EXPECT_EQ(message.text, "common/-/2020 1=42");
    EXPECT_EQ(message.refs, 1);   // let go with the record
    saver.MessageByName("common", "late");   // outside Verify: nothing
    EXPECT_EQ(message.text, "common/-/2020 1=42");
}

TEST(SceneSaver, WalkerOperationsOutsideASaveAnswerTheirDefaults)
{
    RecordingSaver saver;
    double xyz[3] = {7, 8, 9};
    char text[8] = "x";
    saver.ScanStart(nullptr);
    EXPECT_FALSE(saver.ScanNext());
    EXPECT_FALSE(saver.SetItem(nullptr));
    EXPECT_EQ(saver.ItemName(), nullptr);
    EXPECT_TRUE(saver.IsVisible());
    EXPECT_EQ(saver.PointCount(), 0);
    saver.EnumPoints();
    saver.EnumPolygons(0, true);
    saver.PointPosition(xyz);
    EXPECT_EQ(xyz[0], 7);
    saver.ChannelRGB("diffCol", xyz);
    EXPECT_EQ(xyz[0], 0.0);
    saver.ChannelIntText("type", text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(saver.SpecularExponent(), 4096.0);
    EXPECT_FALSE(saver.ShaderTreeNext());
    EXPECT_EQ(saver.SceneObject(), nullptr);
    EXPECT_EQ(saver.Pass(), 1);
}
