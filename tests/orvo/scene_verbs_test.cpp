// The load, dump and save verbs end to end, over a hand-made module with a loader for each
// loader interface and a saver (libs/scene_io_module.cpp).
#include <orvo/cli.hpp>
#include <orvo/host.hpp>
#include <orvo/host_object.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/progress_monitor.hpp>
#include <orvo/scene_io.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli_run.hpp"
#include "run_as_user.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory and a cleared call record, and runs whole commands against
// the test module. The library handle and its two functions are shared by the suite, while the
// directory belongs to one test.
class SceneVerbsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held open here, so the module's call record survives each run's unload.
        library_ = dlopen(ORVO_TEST_SCENE_IO_LIB, RTLD_NOW);
        // A failed ASSERT returns from this function, so the dlsym calls below never get a null
        // handle.
        ASSERT_TRUE(library_) << dlerror();
        // dlsym returns an untyped pointer, so the cast has to match the function's real
        // signature. The pointer is valid only while library_ stays open.
        calls_ = reinterpret_cast<const char *(*)()>(dlsym(library_, "orvoTestCalls"));
        resetCalls_ = reinterpret_cast<void (*)()>(dlsym(library_, "orvoTestResetCalls"));
    }
    static void TearDownTestSuite() { dlclose(library_); }

    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process use the same path, so TearDown must empty it.
        dir_ = fs::temp_directory_path() / ("orvo-scene-verbs-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        resetCalls_();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string &name, const std::string &content)
    {
        const fs::path path = dir_ / name;
        // The stream is a temporary that closes at the end of the statement, so the content is
        // written out before a command reads the file.
        std::ofstream(path) << content;
        return path.string();
    }

    // Takes the arguments by value because it appends the module option to them before handing
    // them on.
    CommandRun run(std::vector<std::string> args, const char *module = ORVO_TEST_SCENE_IO_LIB)
    {
        args.insert(args.end(), {"--module", module});
        return runOrvo(std::move(args));
    }

    std::string calls() const { return calls_(); }
    // Directory iteration has no set order, so the names are sorted to compare with a fixed list.
    // Leftover files show up here as well.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    static inline void *library_ = nullptr;
    static inline const char *(*calls_)() = nullptr;
    static inline void (*resetCalls_)() = nullptr;
};

TEST_F(SceneVerbsTest, LoadOffersTheFileToEachLoaderInTheHostsOrder)
{
    struct Case {
        const char *content;
        std::vector<std::string> extra;
        int status;
        const char *message;   // in the output on success, in the errors on failure
        const char *calls;
    };
    // The call record shows the path taken. In the second case the first loader looks, declines
    // and is cleaned up, then the base loader recognises the file and loads it. Cleanup also
    // follows a refusal and a failed load, and naming a loader leaves the other one unasked.
    const Case cases[] = {
        {"ORVOTEST\nlocator Root\nmesh Tri\n", {}, 0, "loaded by orvotest", "Recognize LoadObject Cleanup "},
        {"ORVOBASE\nmesh Tri\n", {}, 0, "loaded by orvotestbase",
         "Recognize Cleanup BaseRecognize BaseLoadObject BaseCleanup "},
        {"something else\n", {}, 1, "no loader recognises", "Recognize Cleanup BaseRecognize BaseCleanup "},
        {"ORVOTEST\nlocator Root\nfail\n", {}, 1, "loader orvotest failed to load", "Recognize LoadObject Cleanup "},
        {"ORVOTEST\n", {"--loader", "orvotestbase"}, 1, "loader orvotestbase does not recognise",
         "BaseRecognize BaseCleanup "},
        {"ORVOTEST\n", {"--loader", "nosuch"}, 1, "no loader named nosuch", ""},
    };
    for (const Case &c : cases) {
        // The record adds up over runs, so it is cleared per case; otherwise the second case would
        // begin with the first one's calls.
        resetCalls_();
        std::vector<std::string> args{"load", file("in.otst", c.content)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CommandRun r = run(args);
        EXPECT_EQ(r.status, c.status) << c.content << r.err;
        // Success messages are looked for in the output and failure messages in the errors, so
        // text on the wrong stream fails the case.
        EXPECT_NE((c.status ? r.err : r.out).find(c.message), std::string::npos) << r.out << r.err;
        EXPECT_EQ(calls(), c.calls) << c.content;
    }

    const CommandRun summary = run({"load", file("in.otst", "ORVOTEST\nlocator Root\nmesh Tri\n")});
    EXPECT_NE(summary.out.find("2 items: 1 locator, 1 mesh"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("1 mesh, 3 points, 1 polygons"), std::string::npos) << summary.out;

    resetCalls_();
    // An absent file is reported before a loader is asked, which the empty call record below
    // confirms.
    const CommandRun missing = run({"load", (dir_ / "absent.otst").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
    EXPECT_EQ(calls(), "");

    // A file that is there but cannot be read says why, instead of that no loader knows it.
    const std::string locked = file("locked.otst", "ORVOTEST\nlocator Root\n");
    // The directory is opened to everyone so that the refusal comes from the file's own mode and
    // not from a directory that cannot be entered.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_TRUE(RunAsUser([&] {
        const CommandRun r = run({"load", locked});
        return r.status == 1 && r.err.find("cannot read " + locked + ": Permission denied") != std::string::npos;
    }));
    EXPECT_EQ(calls(), "");
}

TEST_F(SceneVerbsTest, DumpWritesTheSceneAsTextOrJson)
{
    const std::string in = file("in.otst", "ORVOTEST\nlocator Root\nmesh Tri\n");
    const CommandRun text = run({"dump", in});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("mesh \"Tri\""), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("3 points, 1 polygons"), std::string::npos) << text.out;

    const CommandRun json = run({"dump", "--json", in});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto dump = nlohmann::json::parse(json.out);
    // An ASSERT, since the lines below index the second item.
    ASSERT_EQ(dump["items"].size(), 2u);
    EXPECT_EQ(dump["items"][1]["name"], "Tri");
    EXPECT_EQ(dump["items"][1]["channels"]["mesh"]["mesh"]["points"], 3);

    EXPECT_EQ(run({"dump", file("bad.otst", "nothing")}).status, 1);

    // A package of a module is set up from its server when a loader first adds it.
    const CommandRun packaged =
        run({"dump", "--json", file("pkg.otst", "ORVOTEST\nlocator A\npackage orvotest.info\nlocator B\n"
                                                "package orvotest.info\npackage nosuch.package\n")});
    // The file also asks for nosuch.package. That must neither fail the load nor appear among the
    // item's packages.
    ASSERT_EQ(packaged.status, 0) << packaged.err;
    // parse returns a temporary, and const auto copies the array out of it; a reference here would
    // dangle after this line.
    const auto items = nlohmann::json::parse(packaged.out)["items"];
    for (const auto &item : items)
        EXPECT_EQ(item["packages"], nlohmann::json::array({"orvotest.info"})) << item.dump();
}

TEST_F(SceneVerbsTest, SaveWritesThroughTheSaverOfTheExtensionOrTheNamedOne)
{
    const std::string in = file("in.otst", "ORVOTEST\nlocator Root\nmesh Tri\n");
    const std::string out = (dir_ / "out.otst").string();
    const CommandRun saved = run({"save", in, out});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("saved by orvotest"), std::string::npos);
    // What was saved loads back as the same scene (the first line names the file).
    const auto body = [](const std::string &dump) { return dump.substr(dump.find('\n')); };
    // Both dumps are cut at their first line break, because the lines before it name different
    // files. The rest must match exactly.
    EXPECT_EQ(body(run({"dump", out}).out), body(run({"dump", in}).out));

    const CommandRun unknown = run({"save", in, (dir_ / "out.xyz").string()});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no saver writes .xyz"), std::string::npos) << unknown.err;
    // Naming the saver lifts the need for a known extension. The reverse does not hold: below, an
    // unknown saver name fails even with .otst.
    EXPECT_EQ(run({"save", in, (dir_ / "named.xyz").string(), "--saver", "orvotest"}).status, 0);
    EXPECT_EQ(run({"save", in, (dir_ / "x.otst").string(), "--saver", "nosuch"}).status, 1);

    // A file the saver writes beside its output follows the output's name.
    fs::remove_all(dir_);
    // Starting again from an empty directory makes the listing below show just the input and what
    // this one save wrote.
    fs::create_directories(dir_);
    const std::string withSidecar = file("in.otst", "ORVOTEST\nlocator sidecar\n");
    ASSERT_EQ(run({"save", withSidecar, out}).status, 0);
    // The second file has to be named after the final output, and the exact list also rules out a
    // temporary file left behind.
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.otst", "out.otst", "out.otst.xml"}));
}

TEST_F(SceneVerbsTest, AFailedSaveLeavesNoPartialFileAndKeepsTheOldOutput)
{
    // The sidecar item stands before the one that cannot be saved, so the failed save has a second
    // file to account for as well.
    const std::string in = file("in.otst", "ORVOTEST\nlocator sidecar\nlocator unsaveable\n");
    const std::string out = file("out.otst", "previous\n");
    const CommandRun failed = run({"save", in, out});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("saver orvotest failed to write"), std::string::npos) << failed.err;
    // The listing proves that neither a partial output nor a sidecar remains; the first line read
    // below proves that the old content was not replaced.
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.otst", "out.otst"}));
    std::ifstream kept(out);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "previous");

    // Nothing is written when the load fails.
    EXPECT_EQ(run({"save", file("bad.otst", "nothing"), (dir_ / "never.otst").string()}).status, 1);
    // The output must not exist even as an empty file, so a failed load may not get as far as
    // creating it.
    EXPECT_FALSE(fs::exists(dir_ / "never.otst"));
}

TEST_F(SceneVerbsTest, ModulesOnTheLibraryBasesRoundTripThroughTheVerbs)
{
    // The file counts items from 0 and the dump from 1: "Box 0" makes the first item the parent,
    // which the dump shows as "item2 mesh ... parent item1". A dash stands for no parent.
    const std::string in = file("in.zscn", "zscn 1\n"
                                           "item locator Root -\n"
                                           "item mesh Box 0\n"
                                           "p 0 0 0\np 1 0 0\np 1 1 0\np 0 1 0\n"
                                           "f FACE 0 1 2 3\n"
                                           "tag 0 MATR wood\n"
                                           "material wood\n");
    // Keeps the text from the first line break on. A dump without one would make substr throw, so
    // the status is asserted before the result is used.
    const auto body = [](const std::string &dump) { return dump.substr(dump.find('\n')); };
    const CommandRun loaded = run({"dump", in}, ORVO_SCENEMOD_LIB);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("item2 mesh \"Box\" parent item1"), std::string::npos) << loaded.out;

    for (const char *out : {"out.zscn", "out.zscb"}) {
        const std::string path = (dir_ / out).string();
        const CommandRun saved = run({"save", in, path}, ORVO_SCENEMOD_LIB);
        ASSERT_EQ(saved.status, 0) << out << saved.err;
        const CommandRun again = run({"dump", path}, ORVO_SCENEMOD_LIB);
        ASSERT_EQ(again.status, 0) << out << again.err;
        // Compared as a std::string, since == on two char pointers would compare addresses. Only
        // the .zscn round trip must give the same dump; for .zscb the geometry is enough.
        if (std::string(out) == "out.zscn")
            EXPECT_EQ(body(again.out), body(loaded.out)) << "the text format keeps everything";
        else
            EXPECT_NE(again.out.find("4 points, 1 polygons"), std::string::npos) << again.out;
    }
}

TEST_F(SceneVerbsTest, AModulePackageBringsTheChannelsItsServerSetsUp)
{
    // Uses the host directly instead of a command, so the loaded item can be examined. The scene
    // is declared after the host and therefore destroyed before it.
    orvo::Host host;
    host.load(ORVO_TEST_SCENE_IO_LIB);
    orvo::HostScene scene;
    orvo::loadScene(host, scene, file("pkg.otst", "ORVOTEST\nlocator A\npackage orvotest.info\n"), {});
    const orvo::scene::Item &item = *scene.model().items().at(0);
    std::uint32_t channel = 0;
    // findChannel hands back the index through its second argument, so a failure has to stop the
    // test before that index is used.
    ASSERT_TRUE(item.findChannel("infoKind", channel));
    // The input file gives no value for infoKind, so the 7 has to come from the package's setup.
    EXPECT_EQ(scene.model().channels(orvo::scene::Action::Setup).readInt(item, channel), 7);
    EXPECT_EQ(item.channel(channel).package, "orvotest.info");
}

TEST_F(SceneVerbsTest, TheMonitorCountsTheSaversStepsAndEveryHostObjectGoes)
{
    // Counts from a baseline, as host objects may already be alive before this test.
    const std::int64_t baseline = orvo::HostObject::liveCount();
    {
        orvo::Host host;
        host.load(ORVO_TEST_SCENE_IO_LIB);
        orvo::HostScene scene;
        EXPECT_EQ(orvo::loadScene(host, scene, file("in.otst", "ORVOTEST\nlocator A\nmesh B\nmesh C\n"), {}),
                  "orvotest");
        std::ostringstream display;
        // The monitor writes into display, which is declared first and so outlives it.
        orvo::ProgressMonitor *monitor = orvo::ProgressMonitor::create("saving", &display);
        EXPECT_EQ(orvo::saveScene(host, scene, dir_ / "out.otst", {"", monitor->interface()}), "orvotest");
        // The scene has three items, A, B and C, and the saver announces three steps and completes
        // the same number.
        EXPECT_EQ(monitor->total(), 3u);
        EXPECT_EQ(monitor->steps(), 3u);
        monitor->finish();
        // The monitor is given back by hand and must not be touched after this. The text is still
        // readable because the stream belongs to the test.
        monitor->release();
        EXPECT_NE(display.str().find("saving 100%"), std::string::npos) << display.str();
        // The finished line is cleared, so nothing stale stays above what follows.
        const std::string clear = "\r\x1b[K";
        // The last match starting exactly one sequence length before the end means the output ends
        // with it. The sequence returns to the line start and erases to the line's end.
        EXPECT_EQ(display.str().rfind(clear), display.str().size() - clear.size()) << display.str();
    }
    // Compared outside the block, once the scene and the host are destroyed; inside it, their
    // objects would still count as live.
    EXPECT_EQ(orvo::HostObject::liveCount(), baseline);
}

} // namespace
