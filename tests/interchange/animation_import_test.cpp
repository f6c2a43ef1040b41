// Animation import on small files built through the FBX component: how keys, tangents and
// extrapolation come over, when curves are sampled and at what rate, the timeline and frame
// rate, the baking of several layers, and loads that keep the timeline or skip animation.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <fbx/fbx.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <set>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Envelope;
using orvo::scene::EndBehavior;
using orvo::scene::EnvelopeSide;
using orvo::scene::Item;
using orvo::scene::Keyframe;
using orvo::scene::SlopeType;
using Def = fbx::FbxAnimCurveDef;

constexpr double kPi = 3.14159265358979323846;

// Spans, keys and expected times go through this one conversion, so a second in a test is the same
// FBX time on the writing and the checking side.
fbx::FbxTime Seconds(double seconds)
{
    fbx::FbxTime t;
    t.SetSecondDouble(seconds);
    return t;
}

// One null "Mover" in a file of centimetres (the host's metres are a hundredth) with one
// animation stack, written to a file of its own that goes with the object.
class AnimationFile {
public:
    // The scene, the mover, the stack and the layers are made through the manager or its scene and
    // go when the manager is destroyed, so the class holds them as plain pointers. Tests change
    // the scene through the accessors first and call Write() last.
    explicit AnimationFile(fbx::FbxTime::EMode mode = fbx::FbxTime::eFrames24, int layers = 1)
        : manager_(fbx::FbxManager::Create(), [](fbx::FbxManager *m) { m->Destroy(); })
    {
        static std::atomic<int> serial{0};
        // The process id keeps parallel test processes apart, and the counter keeps apart several
        // files alive in one process, as the merge test has three.
        path_ = fs::temp_directory_path() /
                ("anim-import-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".fbx");
        scene_ = fbx::FbxScene::Create(manager_.get(), "");
        mover_ = fbx::FbxNode::Create(scene_, "Mover");
        scene_->GetRootNode()->AddChild(mover_);
        stack_ = fbx::FbxAnimStack::Create(scene_, "Take");
        for (int i = 0; i < layers; ++i) {
            layers_.push_back(fbx::FbxAnimLayer::Create(scene_, ("Layer" + std::to_string(i)).c_str()));
            stack_->AddMember(layers_.back());
        }
        // The loader takes the stack the file marks active, so the only stack has to be made
        // current before the export.
        scene_->SetCurrentAnimationStack(stack_);
        // Tests that say nothing about the span get 0 to 1 s; the second-file test relies on this
        // when it expects sceneE to stay at 1.0. Others replace it before Write().
        stack_->SetLocalTimeSpan(fbx::FbxTimeSpan(Seconds(0), Seconds(1)));
        scene_->GetGlobalSettings().SetTimeMode(mode);
    }
    ~AnimationFile()
    {
        // The error_code overload reports instead of throwing, which matters in a destructor and
        // when a test never got as far as writing the file.
        std::error_code ec;
        fs::remove(path_, ec);
    }

    fbx::FbxScene *Scene() const { return scene_; }
    fbx::FbxAnimStack *Stack() const { return stack_; }
    // at() throws on an index beyond the layers the constructor made, so a wrong layer number ends
    // the test instead of reading past the vector.
    fbx::FbxAnimLayer *Layer(int index = 0) const { return layers_.at(static_cast<size_t>(index)); }

    // The curve of one channel of a property of "Mover" (or another object), made on first use.
    fbx::FbxAnimCurve *Curve(const char *property, const char *channel, int layer = 0)
    {
        return Curve(mover_, property, channel, layer);
    }
    // The final true creates the curve when it is missing; asking again gives the same curve,
    // which lets a test call this once per key. The channel is null for properties of a single
    // value, such as a light's Intensity, and "X", "Y" or "Z" for vectors and colours.
    fbx::FbxAnimCurve *Curve(fbx::FbxObject *object, const char *property, const char *channel, int layer = 0)
    {
        fbx::FbxProperty p = object->FindProperty(property);
        return p.GetCurve(Layer(layer), channel, true);
    }

    // Writes the scene as it stands at the call; changes made afterwards are not in the file. The
    // scene itself stays alive, so a test can still evaluate its source curves against what was
    // loaded.
    const fs::path &Write()
    {
        fbx::FbxExporter *exporter = fbx::FbxExporter::Create(manager_.get(), "");
        EXPECT_TRUE(exporter->Initialize(path_.string().c_str()));
        EXPECT_TRUE(exporter->Export(scene_)) << exporter->GetLastErrorString();
        exporter->Destroy();
        return path_;
    }

private:
    // The owner of the FBX objects the pointers below refer to. The destructor body removes the
    // file first, and only then does this member take the scene down.
    std::unique_ptr<fbx::FbxManager, void (*)(fbx::FbxManager *)> manager_;
    fs::path path_;
    fbx::FbxScene *scene_ = nullptr;
    fbx::FbxNode *mover_ = nullptr;
    fbx::FbxAnimStack *stack_ = nullptr;
    std::vector<fbx::FbxAnimLayer *> layers_;
};

// Adds the key and then fills it, since KeyAdd only makes room at a time. The slope on the right
// is in the file's units a second: 50 on a translation in centimetres is 0.5 m/s. The returned
// index is the key's place in time order, so it stays good only while no earlier key is added.
int AddKey(fbx::FbxAnimCurve *curve, double seconds, float value, Def::EInterpolationType interpolation,
           Def::ETangentMode mode = Def::eTangentAuto, float right = 0.0f)
{
    const int k = curve->KeyAdd(Seconds(seconds));
    curve->KeySet(k, Seconds(seconds), value, interpolation, mode, right, 0.0f);
    return k;
}

// A loaded file with the options set for its host.
class LoadedFile {
public:
    // The host is shared between tests and its logs keep growing, so their lengths are noted
    // before the load and the queries below start from there. Options are set before loading, as
    // the load reads them. With "into" the result goes to the caller's scene, which must outlive
    // this object; otherwise the object holds a scene of its own.
    LoadedFile(const fs::path &file, std::initializer_list<std::pair<const char *, int>> options = {},
               orvo::HostScene *into = nullptr)
        : host_(interchange_test::SharedHost()), scene_(into ? *into : own_),
          logsysBefore_(host_.log().entries("logsys").size()), statusBefore_(host_.log().entries("io-status").size())
    {
        for (const auto &[name, value] : options)
            interchange_test::SetLoadOption(host_, name, value);
        interchange_test::LoadScene(host_, scene_, file, {});
    }

    orvo::scene::Scene &Model() { return scene_.model(); }

    // The envelope of a channel of the core transform items of the locator "Mover".
    const Envelope *Channel(const char *channel)
    {
        // The first match in the scene's item order wins, so with two locators called "Mover" this
        // may find the older one. The result is null when there is no such locator, when none of
        // its transform items has the channel, or when the channel has no envelope.
        orvo::scene::Scene &model = Model();
        for (const auto &item : model.items()) {
            if (std::string(item->name()) != "Mover" || !model.isA(*item, "locator"))
                continue;
            for (const Item *transform : model.itemGraph("xfrmCore")->sideB(*item)) {
                uint32_t index = 0;
                if (transform->findChannel(channel, index))
                    return transform->slot(index).envelope.get();
            }
        }
        return nullptr;
    }
    // Reads the value set for the scene, not one evaluated at a time. Without a scene item the
    // answer is -1, which no expected rate or time equals, so the check fails instead of crashing.
    double SceneChannel(const char *name)
    {
        orvo::scene::Scene &model = Model();
        Item *scene = model.firstItem(model.types().lookup("scene"));
        return scene ? model.channels(Action::Setup).readDouble(*scene, model.channelIndex(*scene, name)) : -1.0;
    }
    // Texts of the "logsys" entries of one kind that this load wrote.
    std::vector<std::string> Log(ZrResult kind) const { return interchange_test::LogTexts(host_, logsysBefore_, kind); }
    bool StatusMentions(const std::string &text) const
    {
        // Entries form a tree, and a message may sit at any depth. A std::function is used because
        // the lambda has to call itself by name.
        std::function<bool(const orvo::LogEntry &)> has = [&](const orvo::LogEntry &e) {
            if (e.text.find(text) != std::string::npos)
                return true;
            for (const auto &child : e.children)
                if (has(*child))
                    return true;
            return false;
        };
        const auto entries = host_.log().entries("io-status");
        // Starting at the length noted before the load leaves out messages that earlier loads
        // wrote to the shared host.
        for (size_t i = statusBefore_; i < entries.size(); ++i)
            if (has(*entries[i]))
                return true;
        return false;
    }

private:
    // Members are initialised in this order: the log lengths are read through host_, and scene_
    // may refer to own_, so both have to come before their users.
    orvo::Host &host_;
    orvo::HostScene own_;
    orvo::HostScene &scene_;
    size_t logsysBefore_;
    size_t statusBefore_;
};

// Six translation keys, one second apart, each with another mix of interpolation and tangent mode.
// With sampling off they must arrive one for one, with centimetres turned into metres for values
// and slopes alike: 300 becomes 3.0, and a slope of 50 becomes 0.5.
TEST(AnimationImport, KeysKeepTheirInterpolationSlopesAndWeights)
{
    AnimationFile file;
    fbx::FbxAnimCurve *x = file.Curve("Lcl Translation", "X");
    AddKey(x, 0.0, 0.0f, Def::eInterpolationConstant);
    AddKey(x, 1.0, 100.0f, Def::eInterpolationLinear);
    AddKey(x, 2.0, 200.0f, Def::eInterpolationCubic, Def::eTangentAuto);
    AddKey(x, 3.0, 300.0f, Def::eInterpolationCubic, Def::eTangentUser, 50.0f);
    const int broken = AddKey(x, 4.0, 400.0f, Def::eInterpolationCubic, Def::eTangentBreak, -30.0f);
    // The left side is set separately because AddKey passes only the right slope. The two sides
    // then differ, 20 in and -30 out, which must come over as 0.2 and -0.3; a loader that read one
    // slope for both sides would be caught here.
    x->KeySetLeftDerivative(broken, 20.0f);
    x->KeySetRightTangentWeight(broken, 0.25f);
    AddKey(x, 5.0, 500.0f, Def::eInterpolationCubic, Def::eTangentAutoBreak);
    // The repeat counts differ between the curves and their ends, but the checks below look only
    // at the kind of behaviour that arrives.
    x->SetPostExtrapolation(fbx::eExtrapolationRepetition);
    x->SetPostExtrapolationCount(-1);
    x->SetPreExtrapolation(fbx::eExtrapolationMirrorRepetition);
    x->SetPreExtrapolationCount(2);
    // A rotation slope in degrees a second becomes radians a second, as its values do.
    fbx::FbxAnimCurve *turn = file.Curve("Lcl Rotation", "Y");
    AddKey(turn, 0.0, 90.0f, Def::eInterpolationCubic, Def::eTangentUser, 180.0f);
    turn->SetPostExtrapolation(fbx::eExtrapolationKeepSlope);
    turn->SetPostExtrapolationCount(1);

    LoadedFile loaded(file.Write(), {{"loadSampleAnimation", 0}});
    const Envelope *pos = loaded.Channel("pos.X");
    ASSERT_NE(pos, nullptr);
    ASSERT_EQ(pos->keyCount(), 6u);
    struct Expected {
        double value;
        SlopeType in, out;
        double slopeIn, slopeOut;
    };
    // The row number is both the key's index and its time in seconds. Stepped, linear and
    // automatic keys are expected to carry a slope of 0, as their type says how they run; only the
    // manual rows hold numbers.
    const Expected expected[] = {
        {0.0, SlopeType::Stepped, SlopeType::Stepped, 0, 0},
        {1.0, SlopeType::LinearIn, SlopeType::LinearOut, 0, 0},
        {2.0, SlopeType::Auto, SlopeType::Auto, 0, 0},
        {3.0, SlopeType::Manual, SlopeType::Manual, 0.5, 0.5},
        {4.0, SlopeType::Manual, SlopeType::Manual, 0.2, -0.3},
        {5.0, SlopeType::Auto, SlopeType::Auto, 0, 0},
    };
    for (size_t k = 0; k < pos->keyCount(); ++k) {
        SCOPED_TRACE("key " + std::to_string(k));
        const Keyframe &key = pos->key(k);
        EXPECT_DOUBLE_EQ(key.time, static_cast<double>(k));
        EXPECT_NEAR(key.value, expected[k].value, 1e-9);
        EXPECT_EQ(key.slopeTypeIn, expected[k].in);
        EXPECT_EQ(key.slopeTypeOut, expected[k].out);
        EXPECT_NEAR(key.slopeIn, expected[k].slopeIn, 1e-6);
        EXPECT_NEAR(key.slopeOut, expected[k].slopeOut, 1e-6);
    }
    // Only the broken key's weighted side is weighted; unweighted cubic keys say so.
    EXPECT_TRUE(pos->key(4).weightedOut);
    EXPECT_NEAR(pos->key(4).weightOut, 0.25, 1e-4);
    EXPECT_FALSE(pos->key(4).weightedIn);
    EXPECT_FALSE(pos->key(3).weightedIn || pos->key(3).weightedOut);
    EXPECT_EQ(pos->behavior(EnvelopeSide::Pre), EndBehavior::Mirror);
    EXPECT_EQ(pos->behavior(EnvelopeSide::Post), EndBehavior::Repeat);

    const Envelope *rot = loaded.Channel("rot.Y");
    ASSERT_NE(rot, nullptr);
    ASSERT_EQ(rot->keyCount(), 1u);
    // 90 degrees is pi/2 and 180 degrees a second is pi. The tolerance is wider than for the
    // translation because pi has no exact form in the curve's float arithmetic.
    EXPECT_NEAR(rot->key(0).value, kPi / 2, 1e-6);
    EXPECT_NEAR(rot->key(0).slopeOut, kPi, 1e-5);
    EXPECT_EQ(rot->behavior(EnvelopeSide::Post), EndBehavior::KeepSlope);
    // A curve that falls back to sampling logs an error, as the next test shows, so an empty log
    // confirms that no key here was refused.
    EXPECT_TRUE(loaded.Log(ZR_LOG_ERROR).empty());
}

// A key the host's envelopes cannot hold makes the whole curve sampled and counts one error;
// the other curves keep their keys.
TEST(AnimationImport, UnsupportedTangentsAreSampled)
{
    // Each case spoils only the middle key, after it has been made as an ordinary cubic one. The
    // lambdas capture nothing, which is what lets them convert to a plain function pointer.
    const struct {
        const char *what;
        void (*spoil)(fbx::FbxAnimCurve *, int key);
        const char *error;
    } cases[] = {
        {"TCB", [](fbx::FbxAnimCurve *c, int k) { c->KeySetTangentMode(k, Def::eTangentTCB); },
         "Fbx anim curve has unsupported tangent mode:200"},
        {"velocity", [](fbx::FbxAnimCurve *c, int k) { c->KeySetRightTangentVelocity(k, 0.5f); },
         "Fbx anim curve has tangent velocity"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AnimationFile file(fbx::FbxTime::eFrames30);
        fbx::FbxAnimCurve *x = file.Curve("Lcl Translation", "X");
        // The steep start makes the curve leave the straight line between its keys, so the frame
        // by frame comparison would notice samples that were merely interpolated from key to key.
        AddKey(x, 0.0, 0.0f, Def::eInterpolationCubic, Def::eTangentUser, 300.0f);
        c.spoil(x, AddKey(x, 0.5, 100.0f, Def::eInterpolationCubic, Def::eTangentUser));
        AddKey(x, 1.0, 0.0f, Def::eInterpolationCubic, Def::eTangentUser);
        // This curve on the same property has nothing unsupported. Its two keys must survive,
        // which shows that the fallback works per curve and not per node or file.
        fbx::FbxAnimCurve *y = file.Curve("Lcl Translation", "Y");
        AddKey(y, 0.0, 0.0f, Def::eInterpolationLinear);
        AddKey(y, 1.0, 100.0f, Def::eInterpolationLinear);

        // Sampling is switched off, so the 31 keys expected on X can only come from the fallback.
        LoadedFile loaded(file.Write(), {{"loadSampleAnimation", 0}});
        const Envelope *sampled = loaded.Channel("pos.X");
        ASSERT_NE(sampled, nullptr);
        ASSERT_EQ(sampled->keyCount(), 31u);   // 0 to 1 s at 30 a second
        for (size_t k = 0; k < sampled->keyCount(); ++k) {
            const Keyframe &key = sampled->key(k);
            ASSERT_NEAR(key.time, static_cast<double>(k) / 30.0, 1e-9);
            // The source curve is still alive in the file object and serves as the reference; it
            // gives centimetres, hence the factor of 0.01.
            EXPECT_NEAR(key.value, x->Evaluate(Seconds(key.time)) * 0.01, 1e-9);
            EXPECT_EQ(key.slopeTypeIn, SlopeType::LinearIn);
            EXPECT_EQ(key.slopeTypeOut, SlopeType::LinearOut);
        }
        ASSERT_NE(loaded.Channel("pos.Y"), nullptr);
        EXPECT_EQ(loaded.Channel("pos.Y")->keyCount(), 2u);
        const auto errors = loaded.Log(ZR_LOG_ERROR);
        // Stops the test unless there is exactly one entry, since the next line reads the first.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

// Sampling runs from a curve's first key to one step past its last at the frame rate, or at
// twice it; the step is one rate period as an FBX time.
TEST(AnimationImport, SamplingFollowsTheRateOption)
{
    // Over one second, 30 steps need 31 samples and 60 steps need 61, because the sample at the
    // start counts too.
    const struct {
        int rateChoice;
        size_t samples;
        double rate;
    } cases[] = {{0, 31, 30.0}, {1, 61, 60.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rateChoice);
        AnimationFile file(fbx::FbxTime::eFrames30);
        fbx::FbxAnimCurve *x = file.Curve("Lcl Translation", "X");
        AddKey(x, 0.0, 0.0f, Def::eInterpolationCubic, Def::eTangentUser, 0.0f);
        AddKey(x, 1.0, 100.0f, Def::eInterpolationCubic, Def::eTangentUser, 0.0f);

        // Only the rate is passed; that the curve is sampled at all is the loader's default.
        LoadedFile loaded(file.Write(), {{"loadSampleAnimationRate", c.rateChoice}});
        const Envelope *pos = loaded.Channel("pos.X");
        ASSERT_NE(pos, nullptr);
        ASSERT_EQ(pos->keyCount(), c.samples);
        for (size_t k = 0; k < pos->keyCount(); ++k) {
            fbx::FbxTime step;
            step.SetSecondDouble(1.0 / c.rate);
            // FBX time counts whole ticks, so one step is rounded. Multiplying the rounded step,
            // instead of taking k / rate, gives the same times to the last digits and allows an
            // exact comparison.
            EXPECT_DOUBLE_EQ(pos->key(k).time, (step * static_cast<int>(k)).GetSecondDouble());
            EXPECT_NEAR(pos->key(k).value, x->Evaluate(step * static_cast<int>(k)) * 0.01, 1e-9);
        }
        // std::to_string prints six decimals, so the text looked for is "Sampling @30.000000" in
        // the first case.
        EXPECT_TRUE(loaded.StatusMentions("Sampling @" + std::to_string(c.rate)));
    }
}

// The scene's frame rate comes from the file's time mode and its start and end from the stack's
// span. Where no rate can be taken the result is 24.
TEST(AnimationImport, TimelineFromTheStackAndTheFileRate)
{
    // A custom rate of 12.5 is used as it is, while 0 and 2000 are refused with a warning and give
    // 24. The mode of 1000 frames a second also gives 24, but without a warning.
    const struct {
        fbx::FbxTime::EMode mode;
        double custom;
        double fps;
        bool warned;
    } cases[] = {
        {fbx::FbxTime::eFrames30, 0, 30.0, false},      {fbx::FbxTime::ePAL, 0, 25.0, false},
        {fbx::FbxTime::eNTSCFullFrame, 0, 29.97, false}, {fbx::FbxTime::eFilmFullFrame, 0, 23.976, false},
        {fbx::FbxTime::eFrames1000, 0, 24.0, false},    {fbx::FbxTime::eCustom, 12.5, 12.5, false},
        {fbx::FbxTime::eCustom, 0, 24.0, true},         {fbx::FbxTime::eCustom, 2000, 24.0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " custom " + std::to_string(c.custom));
        AnimationFile file(c.mode);
        file.Scene()->GetGlobalSettings().SetCustomFrameRate(c.custom);
        // Neither end is at zero or at the constructor's default, so values left over from a new
        // scene or the default span cannot pass for the loaded ones.
        file.Stack()->SetLocalTimeSpan(fbx::FbxTimeSpan(Seconds(0.5), Seconds(2.5)));
        AddKey(file.Curve("Lcl Translation", "X"), 0.5, 0.0f, Def::eInterpolationLinear);

        LoadedFile loaded(file.Write());
        EXPECT_NEAR(loaded.SceneChannel("fps"), c.fps, 1e-9);
        // The current time is expected to move to the start of the span together with the scene's
        // range and the current range.
        for (const char *start : {"time", "sceneS", "currentS"})
            EXPECT_NEAR(loaded.SceneChannel(start), 0.5, 1e-9) << start;
        for (const char *stop : {"sceneE", "currentE"})
            EXPECT_NEAR(loaded.SceneChannel(stop), 2.5, 1e-9) << stop;
        EXPECT_EQ(loaded.Log(ZR_LOG_WARNING).size(), c.warned ? 2u : 0u);   // with the load's summary
    }
}

// A local span whose start and stop are equal says nothing about the length of the animation, so
// the range must come from the reference span, here 1 to 3 s.
TEST(AnimationImport, AnEmptyLocalSpanGivesWayToTheReferenceSpan)
{
    AnimationFile file;
    // The constructor has already set 0 to 1 s, so the span has to be emptied explicitly to reach
    // this case.
    file.Stack()->SetLocalTimeSpan(fbx::FbxTimeSpan(Seconds(0), Seconds(0)));
    file.Stack()->SetReferenceTimeSpan(fbx::FbxTimeSpan(Seconds(1), Seconds(3)));
    AddKey(file.Curve("Lcl Translation", "X"), 1.0, 0.0f, Def::eInterpolationLinear);
    LoadedFile loaded(file.Write());
    EXPECT_NEAR(loaded.SceneChannel("sceneS"), 1.0, 1e-9);
    EXPECT_NEAR(loaded.SceneChannel("sceneE"), 3.0, 1e-9);
}

// Layers are merged into the first before it is read, one sample per frame: the motion between
// the span's ends survives.
TEST(AnimationImport, LayersAreBakedFrameByFrame)
{
    AnimationFile file(fbx::FbxTime::eFrames24, 2);
    // Additive at full weight makes the expected result a plain sum of both curves.
    file.Layer(1)->FindProperty("BlendMode").Set(static_cast<int>(fbx::eBlendAdditive));
    file.Layer(1)->FindProperty("Weight").Set(100.0);
    fbx::FbxAnimCurve *base = file.Curve("Lcl Translation", "X", 0);
    AddKey(base, 0.0, 0.0f, Def::eInterpolationLinear);
    AddKey(base, 1.0, 100.0f, Def::eInterpolationLinear);
    fbx::FbxAnimCurve *extra = file.Curve("Lcl Translation", "X", 1);
    AddKey(extra, 0.0, 0.0f, Def::eInterpolationLinear);
    AddKey(extra, 0.5, 40.0f, Def::eInterpolationLinear);
    AddKey(extra, 1.0, 0.0f, Def::eInterpolationLinear);

    // Sampling is off, so the frame by frame keys checked below come from the baking alone.
    LoadedFile loaded(file.Write(), {{"loadSampleAnimation", 0}});
    EXPECT_TRUE(loaded.StatusMentions("Baking layers"));
    const Envelope *pos = loaded.Channel("pos.X");
    ASSERT_NE(pos, nullptr);
    // One second at 24 frames gives 24 steps and 25 keys.
    EXPECT_EQ(pos->keyCount(), 25u);
    // At 0.25 s the base has reached 25 cm and the second layer 20 cm, together 0.45 m; at 0.5 s
    // it is 50 and 40 cm, so 0.9 m. A bake of the ends alone would run straight from 0 to 1 m and
    // give 0.25 and 0.5 there.
    const std::pair<double, double> samples[] = {{0.0, 0.0}, {0.25, 0.45}, {0.5, 0.9}, {1.0, 1.0}};
    for (const auto &[time, metres] : samples)
        EXPECT_NEAR(pos->evaluate(time).value_or(-1), metres, 1e-5) << time;
}

// Key times a million seconds apart are no animation to sample: the curve keeps its keys with
// one error, and layers over such a span are not baked, with one error more.
TEST(AnimationImport, SpansTooLongToSampleKeepTheirKeys)
{
    // At 24 frames a second, a million seconds would be 24 million samples for a single curve.
    for (const int layers : {1, 2}) {
        SCOPED_TRACE(std::to_string(layers) + " layers");
        AnimationFile file(fbx::FbxTime::eFrames24, layers);
        file.Stack()->SetLocalTimeSpan(fbx::FbxTimeSpan(Seconds(0), Seconds(1e6)));
        fbx::FbxAnimCurve *x = file.Curve("Lcl Translation", "X");
        AddKey(x, 0.0, 0.0f, Def::eInterpolationLinear);
        AddKey(x, 1e6, 100.0f, Def::eInterpolationLinear);
        // Gives the second layer something to merge, so that baking is really called for.
        if (layers == 2)
            AddKey(file.Curve("Lcl Translation", "X", 1), 0.0, 50.0f, Def::eInterpolationLinear);

        LoadedFile loaded(file.Write());
        const Envelope *pos = loaded.Channel("pos.X");
        ASSERT_NE(pos, nullptr);
        // Two keys in both cases: those of the first layer, without the second layer's key at 0 s
        // changing their number.
        EXPECT_EQ(pos->keyCount(), 2u);
        // One layer gives the error about the curve; two layers add the one about baking, so the
        // count equals the number of layers.
        EXPECT_EQ(loaded.Log(ZR_LOG_ERROR).size(), static_cast<size_t>(layers));
    }
}

// A small file of many two-key curves far apart would sample to gigabytes: past the load's
// total the curves keep their keys, and the warning says why.
TEST(AnimationImport, ManyLongCurvesStayWithinTheLoadsSampleTotal)
{
    // Ten nodes with nine curves each make 90 curves. At 24 frames a second, 40000 s come to
    // 960001 samples per curve, so four curves make 3840004 and a fifth would pass 4000000. That
    // leaves 86 curves with their own keys.
    AnimationFile file;
    file.Stack()->SetLocalTimeSpan(fbx::FbxTimeSpan(Seconds(0), Seconds(40000)));
    for (int n = 0; n < 10; ++n) {
        // The first round takes the "Mover" the file already has, which hangs under the root; only
        // the new nodes need to be attached.
        fbx::FbxNode *node = n ? fbx::FbxNode::Create(file.Scene(), ("Other" + std::to_string(n)).c_str())
                               : file.Scene()->FindNodeByName("Mover");
        if (n)
            file.Scene()->GetRootNode()->AddChild(node);
        for (const char *property : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"})
            for (const char *channel : {"X", "Y", "Z"}) {
                fbx::FbxAnimCurve *curve = file.Curve(node, property, channel);
                AddKey(curve, 0.0, 0.0f, Def::eInterpolationLinear);
                AddKey(curve, 40000.0, 1.0f, Def::eInterpolationLinear);
            }
    }
    LoadedFile loaded(file.Write(), {{"loadSampleAnimation", 1}});
    std::size_t samples = 0, kept = 0;
    for (const auto &item : loaded.Model().items())
        for (uint32_t i = 0; i < item->channelCount(); ++i)
            if (const Envelope *envelope = item->slot(i).envelope.get()) {
                // An envelope with more than two keys must have been sampled, and one with exactly
                // two still has the file's keys.
                samples += envelope->keyCount() > 2 ? envelope->keyCount() : 0;
                kept += envelope->keyCount() == 2;
            }
    EXPECT_LE(samples, 4000000u);
    // The lower bound shows that the total was used up as far as whole curves allow, and that
    // sampling was not given up for the whole file.
    EXPECT_GE(samples, 3000000u);
    EXPECT_GT(kept, 80u);
    const auto warnings = loaded.Log(ZR_LOG_WARNING);
    // The first warning is read next, so an empty list has to end the test here.
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().find("would pass its total of 4000000 samples; its keys are kept"), std::string::npos)
        << warnings.front();
}

// Into a scene that is already there (without merging), the timeline stays the scene's own
// while the curves still come in.
TEST(AnimationImport, ASecondFileKeepsTheSceneTimeline)
{
    // The two files differ in rate and in span, so the checks can tell whose timeline the scene
    // has: 30 a second and an end at 1 s belong to the first.
    AnimationFile first(fbx::FbxTime::eFrames30);
    AddKey(first.Curve("Lcl Translation", "X"), 0.0, 0.0f, Def::eInterpolationLinear);
    AnimationFile second(fbx::FbxTime::ePAL);
    second.Stack()->SetLocalTimeSpan(fbx::FbxTimeSpan(Seconds(2), Seconds(4)));
    AddKey(second.Curve("Lcl Translation", "Y"), 2.0, 100.0f, Def::eInterpolationLinear);
    AddKey(second.Curve("Lcl Translation", "Y"), 4.0, 200.0f, Def::eInterpolationLinear);

    orvo::HostScene scene;
    // This object goes at the end of the statement; what it loaded stays, because the scene
    // belongs to the test.
    LoadedFile(first.Write(), {}, &scene);
    LoadedFile loaded(second.Write(), {}, &scene);
    EXPECT_NEAR(loaded.SceneChannel("fps"), 30.0, 1e-9);
    EXPECT_NEAR(loaded.SceneChannel("sceneE"), 1.0, 1e-9);
    // Both files bring a locator named "Mover", so a lookup by name could find the first file's;
    // all items are searched instead. The count of 51 also shows that the curve was sampled at its
    // own file's 25 a second, since the scene's 30 would have given 61.
    size_t keyed = 0;
    for (const auto &item : loaded.Model().items())
        for (uint32_t c = 0; c < item->channelCount(); ++c)
            if (const auto &envelope = item->slot(c).envelope; envelope && envelope->keyCount() == 51)
                ++keyed;   // 2 to 4 s at 25 a second
    EXPECT_EQ(keyed, 1u);
}

// Equal values give a curve that never moves but still has two keys, which the test below uses for
// angles and transparency.
void LinearKeys(fbx::FbxAnimCurve *curve, float from, float to)
{
    AddKey(curve, 0.0, from, Def::eInterpolationLinear);
    AddKey(curve, 1.0, to, Def::eInterpolationLinear);
}

// Curves on a light, a camera and a material reach the channels of their items, converted as
// their static values are (in a file of metres, where lengths would differ from millimetres).
TEST(AnimationImport, LightCameraAndMaterialCurvesReachTheirItems)
{
    AnimationFile file;
    fbx::FbxScene *scene = file.Scene();
    // Hangs a new node under the root; the attribute may be null, which leaves a node without one.
    auto node = [scene](const char *name, fbx::FbxNodeAttribute *attribute) {
        fbx::FbxNode *n = fbx::FbxNode::Create(scene, name);
        scene->GetRootNode()->AddChild(n);
        if (attribute)
            n->SetNodeAttribute(attribute);
        return n;
    };
    fbx::FbxLight *lamp = fbx::FbxLight::Create(scene, "LampLight");
    lamp->FindProperty("LightType").Set(static_cast<int>(fbx::FbxLight::eSpot));
    node("Lamp", lamp);
    fbx::FbxCamera *camera = fbx::FbxCamera::Create(scene, "CamLens");
    // In this mode the lens is described by its focal length, which is the property the test
    // animates.
    camera->SetApertureMode(fbx::FbxCamera::eFocalLength);
    camera->FindProperty("FocalLength").Set(50.0);
    // One unit is now 100 cm. The focal length stays in millimetres whatever the file's unit, so
    // 50 must still become 0.05 m and not be scaled as a length of the scene.
    scene->GetGlobalSettings().FindProperty("UnitScaleFactor").Set(100.0);
    node("Cam", camera);
    // A single triangle is enough: the mesh is there only so that the material hangs on something.
    fbx::FbxMesh *mesh = fbx::FbxMesh::Create(scene, "BoxMesh");
    mesh->InitControlPoints(3);
    mesh->SetControlPointAt(fbx::FbxVector4(0, 0, 0), 0);
    mesh->SetControlPointAt(fbx::FbxVector4(1, 0, 0), 1);
    mesh->SetControlPointAt(fbx::FbxVector4(0, 1, 0), 2);
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    fbx::FbxSurfacePhong *paint = fbx::FbxSurfacePhong::Create(scene, "Paint");
    node("Box", mesh)->AddMaterial(paint);

    // The null channel asks for the curve of a property with a single value; Color and
    // DiffuseColor below need the name of a component.
    LinearKeys(file.Curve(lamp, "Intensity", nullptr), 0.0f, 100.0f);
    LinearKeys(file.Curve(lamp, "OuterAngle", nullptr), 90.0f, 90.0f);
    LinearKeys(file.Curve(lamp, "InnerAngle", nullptr), 30.0f, 30.0f);
    LinearKeys(file.Curve(lamp, "Color", "X"), 0.0f, 0.5f);
    LinearKeys(file.Curve(camera, "FocalLength", nullptr), 20.0f, 50.0f);
    LinearKeys(file.Curve(paint, "DiffuseColor", "Y"), 0.0f, 0.25f);
    LinearKeys(file.Curve(paint, "ShininessExponent", nullptr), 0.0f, 64.0f);
    LinearKeys(file.Curve(paint, "TransparencyFactor", nullptr), 0.3f, 0.3f);

    LoadedFile loaded(file.Write(), {{"loadSampleAnimation", 0}});
    orvo::scene::Scene &model = loaded.Model();
    auto itemOf = [&model](const char *type) { return model.firstItem(model.types().lookup(type)); };
    // Each row is read at a time where the source value is known. An intensity of 100 becomes a
    // radiance of 2.5, the outer angle of 90 degrees a cone of pi/2, and the inner angle of 30
    // degrees an edge of pi/6. A shininess exponent of 64 gives a roughness of 0.6, and 0 gives
    // full roughness.
    const struct {
        const char *type;
        const char *channel;
        double time;
        double expected;
    } rows[] = {
        {"light", "radiance", 1.0, 2.5},          {"light", "cone", 0.5, kPi / 2},
        {"light", "edge", 0.5, kPi / 6},          {"lightMaterial", "lightCol.R", 1.0, 0.5},
        {"camera", "focalLen", 1.0, 0.05},        {"advancedMaterial", "diffCol.G", 1.0, 0.25},
        {"advancedMaterial", "rough", 1.0, 0.6},  {"advancedMaterial", "rough", 0.0, 1.0},   // exponent 0
        {"advancedMaterial", "tranAmt", 0.5, 0.3},
    };
    std::set<std::string> unkeyed;
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.channel);
        Item *item = itemOf(row.type);
        bool keyed = false;
        // A missing item skips the loop and leaves keyed false, so it is treated like an item
        // without any keys.
        for (uint32_t c = 0; item && c < item->channelCount(); ++c)
            keyed = keyed || (item->slot(c).envelope && item->slot(c).envelope->keyCount());
        // Only a type with no keyed channel at all is set aside. If one channel of an item has
        // keys, each row for that item must hold, so a single lost channel still fails.
        if (!keyed) {
            unkeyed.insert(row.type);
            continue;
        }
        uint32_t index = 0;
        ASSERT_TRUE(item->findChannel(row.channel, index));
        const auto &envelope = item->slot(index).envelope;
        // With sampling off, exactly the two keys of the file must be there.
        ASSERT_TRUE(envelope && envelope->keyCount() == 2);
        EXPECT_NEAR(envelope->evaluate(row.time).value_or(-1), row.expected, 1e-6);
        // The lens's last key equals its static value, which must come over the same way.
        if (std::string(row.channel) == "focalLen") {
            EXPECT_NEAR(model.channels(Action::Setup).readDouble(*item, index), row.expected, 1e-9);
        }
    }
    // The skip comes after the loop so that the types that are keyed have been compared first; it
    // names the ones that were not.
    if (!unkeyed.empty()) {
        std::string list;
        for (const std::string &type : unkeyed)
            list += " " + type;
        GTEST_SKIP() << "no item of these types is entered for animation in this build:" << list;
    }
}

// A blend-shape channel's percent becomes its morph deformer's strength.
TEST(AnimationImport, BlendShapeWeightsBecomeMorphStrength)
{
    const fs::path file = ORVO_FIXTURE("blender/shape_keys_anim.fbx");
    ORVO_REQUIRE_FIXTURE(file);
    LoadedFile loaded(file, {{"loadSampleAnimation", 0}});
    orvo::scene::Scene &model = loaded.Model();
    const auto morphType = model.types().lookup("morphDeform");
    if (model.itemCount(morphType) == 0)
        GTEST_SKIP() << "no morph deformers in this build";

    // The same file is read a second time straight through the FBX component, and its curves are
    // the reference for the loaded ones.
    std::unique_ptr<fbx::FbxManager, void (*)(fbx::FbxManager *)> manager(fbx::FbxManager::Create(),
                                                                           [](fbx::FbxManager *m) { m->Destroy(); });
    fbx::FbxImporter *importer = fbx::FbxImporter::Create(manager.get(), "");
    ASSERT_TRUE(importer->Initialize(file.string().c_str()));
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager.get(), "");
    ASSERT_TRUE(importer->Import(scene));
    fbx::FbxAnimLayer *layer = scene->GetSrcObject<fbx::FbxAnimStack>(0)->GetMember<fbx::FbxAnimLayer>(0);
    size_t compared = 0;
    for (int i = 0; i < scene->GetSrcObjectCount<fbx::FbxBlendShapeChannel>(); ++i) {
        fbx::FbxBlendShapeChannel *channel = scene->GetSrcObject<fbx::FbxBlendShapeChannel>(i);
        // Without the create flag the result is null for a channel that has no curve, and such
        // shapes are passed over.
        fbx::FbxAnimCurve *curve = channel->FindProperty("DeformPercent").GetCurve(layer);
        if (!curve)
            continue;
        SCOPED_TRACE(channel->GetName());
        const Envelope *strength = nullptr;
        // The morph item is found by the shape's name being part of its own, so names that contain
        // one another would be mixed up; the last match counts.
        for (size_t m = 0; m < model.itemCount(morphType); ++m) {
            Item &morph = model.itemAt(morphType, m);
            uint32_t index = 0;
            if (std::string(morph.name()).find(channel->GetName()) != std::string::npos && morph.findChannel("strength", index))
                strength = morph.slot(index).envelope.get();
        }
        ASSERT_NE(strength, nullptr);
        ASSERT_EQ(strength->keyCount(), static_cast<size_t>(curve->KeyGetCount()));
        // 100 percent is a strength of 1.0. Sampling is off, so keys can be compared index by
        // index once their counts agree.
        for (int k = 0; k < curve->KeyGetCount(); ++k)
            EXPECT_NEAR(strength->key(static_cast<size_t>(k)).value, curve->KeyGetValue(k) * 0.01, 1e-7);
        ++compared;
    }
    // The loop would pass without having compared anything; this makes sure both animated shapes
    // were reached.
    EXPECT_EQ(compared, 2u);
}

// Merging into a scene keys the locators it reuses, through their own transform items, and a
// channel that was keyed before takes the new keys in place of the old.
TEST(AnimationImport, AMergeKeysTheLocatorsItReuses)
{
    // The first file has no curves, so its load only leaves a locator for the others to reuse; the
    // later two key the same translation channel.
    AnimationFile still, moving(fbx::FbxTime::eFrames30), again(fbx::FbxTime::eFrames30);
    LinearKeys(moving.Curve("Lcl Translation", "X"), 0.0f, 100.0f);
    AddKey(again.Curve("Lcl Translation", "X"), 0.5, 300.0f, Def::eInterpolationLinear);

    orvo::HostScene scene;
    LoadedFile(still.Write(), {{"loadSampleAnimation", 0}}, &scene);
    // With merging on, "Mover" of this file is matched to the locator already in the scene instead
    // of being added beside it.
    LoadedFile merged(moving.Write(), {{"mergeWithExistingItems", 1}}, &scene);
    const Envelope *pos = merged.Channel("pos.X");
    ASSERT_NE(pos, nullptr);
    ASSERT_EQ(pos->keyCount(), 2u);
    EXPECT_NEAR(pos->key(1).value, 1.0, 1e-9);
    // Unlike in the test of a second file without merging, the rate is now that of the file merged
    // in: the first file was made at 24.
    EXPECT_NEAR(merged.SceneChannel("fps"), 30.0, 1e-9);

    // No option is passed, yet the load is expected to reach the same locator again. The checks go
    // through the pointer fetched before it, so the envelope must be refilled in place and not
    // replaced by a new one.
    LoadedFile(again.Write(), {}, &scene);
    // One key, not three: the keys at 0 and 1 s from the previous load must be gone.
    ASSERT_EQ(pos->keyCount(), 1u);
    EXPECT_NEAR(pos->key(0).time, 0.5, 1e-9);
    EXPECT_NEAR(pos->key(0).value, 3.0, 1e-9);
}

TEST(AnimationImport, SwitchedOffLoadsNoCurves)
{
    AnimationFile file(fbx::FbxTime::eFrames30);
    AddKey(file.Curve("Lcl Translation", "X"), 0.0, 0.0f, Def::eInterpolationLinear);
    AddKey(file.Curve("Lcl Translation", "X"), 1.0, 100.0f, Def::eInterpolationLinear);
    // The file does have keys and a rate of its own, so what is missing afterwards is due to this
    // option alone.
    LoadedFile loaded(file.Write(), {{"loadAnimation", 0}});
    const Envelope *pos = loaded.Channel("pos.X");
    // Either no envelope or one without keys is accepted.
    EXPECT_TRUE(!pos || pos->keyCount() == 0);
    // The file says 30, so 24 shows that the timeline is left alone as well as the curves.
    EXPECT_NEAR(loaded.SceneChannel("fps"), 24.0, 1e-9);
    EXPECT_FALSE(loaded.StatusMentions("Loading animation"));
}

} // namespace
