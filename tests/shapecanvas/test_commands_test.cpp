// The test commands through the host: what they write, which canvas they take and when the
// host refuses them.
#include "canvas_host.hpp"

#include <orvo/command_line.hpp>

using ::testing::ElementsAreArray;

namespace {

// The tree that shapecanvas.gendata builds, as shapecanvas.dumpdata prints it, with each pointer
// replaced by @. Dashes give the depth: a shape's counts stand one dash deeper than the shape, its
// styles, paths and child shapes two deeper. So "--Shapes: 3" is followed by three shapes at three
// dashes, and the third of them holds two more at five. The comparison covers the whole list in
// order, so a change to the generated tree or to the dump format must be made here too.
const std::vector<std::string> kTestTreeDump = {
    "Canvas: @",
    "-Shape: @",
    "--Styles: 0",
    "--Paths: 0",
    "--Shapes: 3",
    "---Shape: @",
    "----Styles: 3",
    "-----fillColor.R (float): 1.000000",
    "-----fillColor.G (float): 0.000000",
    "-----fillColor.B (float): 0.000000",
    "----Paths: 1",
    "-----Path: @",
    "------Is Closed: True",
    "------Knot Count: 3",
    "-------Knot: @",
    "--------Position: [0.266, 0.531]",
    "-------Knot: @",
    "--------Position: [0.468, 0.937]",
    "-------Knot: @",
    "--------Position: [0.063, 0.937]",
    "----Shapes: 0",
    "---Shape: @",
    "----Styles: 4",
    "-----lineWidth (distance): 0.001000",
    "-----lineColor.R (float): 0.000000",
    "-----lineColor.G (float): 0.000000",
    "-----lineColor.B (float): 1.000000",
    "----Paths: 1",
    "-----Path: @",
    "------Is Closed: False",
    "------Knot Count: 2",
    "-------Knot: @",
    "--------Position: [0.937, 0.531]",
    "-------Knot: @",
    "--------Position: [0.531, 0.937]",
    "----Shapes: 0",
    "---Shape: @",
    "----Styles: 0",
    "----Paths: 0",
    "----Shapes: 2",
    "-----Shape: @",
    "------Styles: 0",
    "------Paths: 1",
    "-------Path: @",
    "--------Is Closed: True",
    "--------Knot Count: 4",
    "---------Knot: @",
    "----------Position: [0.063, 0.063]",
    "---------Knot: @",
    "----------Position: [0.468, 0.063]",
    "---------Knot: @",
    "----------Position: [0.468, 0.468]",
    "---------Knot: @",
    "----------Position: [0.063, 0.468]",
    "------Shapes: 0",
    "-----Shape: @",
    "------Styles: 0",
    "------Paths: 1",
    "-------Path: @",
    "--------Is Closed: True",
    "--------Knot Count: 4",
    "---------Knot: @",
    "----------Position: [0.531, 0.063]",
    "---------Knot: @",
    "----------Position: [0.937, 0.063]",
    "---------Knot: @",
    "----------Position: [0.937, 0.468]",
    "---------Knot: @",
    "----------Position: [0.531, 0.468]",
    "------Shapes: 0",
};

// What the logging listener writes while the test tree is attached.
const std::vector<std::string> kTestTreeEvents = {
    "Shape Added (@)",
    "Shape Added (@)",
    "Path Added (@)",
    "Shape Style Changed (@) : fillColor.R",
    "Shape Style Changed (@) : fillColor.G",
    "Shape Style Changed (@) : fillColor.B",
    "Shape Added (@)",
    "Path Added (@)",
    "Shape Style Changed (@) : lineWidth",
    "Shape Style Changed (@) : lineColor.R",
    "Shape Style Changed (@) : lineColor.G",
    "Shape Style Changed (@) : lineColor.B",
    "Shape Added (@)",
    "Shape Added (@)",
    "Path Added (@)",
    "Shape Added (@)",
    "Path Added (@)",
};

// Turns a refusal into a value that a test can compare: the code of a thrown CommandError, or
// ZR_OK when the command ran through. Other exceptions pass on to the test framework. The canvas
// host parameter is unnamed because nothing here needs it.
ZrResult RefusalOf(CanvasHost *, orvo::HostServices &services, const std::string &text)
{
    try {
        orvo::CommandRunner(services).run(text);
    } catch (const orvo::CommandError &e) {
        return e.code();
    }
    return ZR_OK;
}

} // namespace

TEST_F(CanvasHost, TheDumpOfTheTestTreeShowsEveryShapePathKnotAndStyleByDepth)
{
    EXPECT_TRUE(Run("item.create shapecanvas.item name:Canvas").empty());
    EXPECT_TRUE(Run("shapecanvas.gendata").empty());
    const auto dump = Run("shapecanvas.dumpdata");
    // Addresses differ from run to run, so the text is compared without them and the one pointer
    // that can be known in advance is checked separately below.
    EXPECT_THAT(WithoutPointers(dump), ElementsAreArray(kTestTreeDump));
    // The root shape is the canvas itself, offered as a shape.
    void *root = Face<vt_IZrVectorShape>(Canvas("Canvas"), IID_IZrVectorShape);
    char text[32];
    std::snprintf(text, sizeof text, "%p", root);
    // Entry 1 is the "-Shape: @" line under the canvas name. The expected text is the canvas's
    // IID_IZrVectorShape face, not just some pointer to the same object, and it must be printed in
    // the form %p gives.
    EXPECT_EQ(PointerIn(dump.at(1)), text);
}

TEST_F(CanvasHost, ANewCanvasDumpsAnEmptyRootAndAGenerationReplacesTheTree)
{
    Run("item.create shapecanvas.item name:Canvas");
    EXPECT_THAT(WithoutPointers(Run("shapecanvas.dumpdata")),
                ElementsAreArray({"Canvas: @", "-Shape: @", "--Styles: 0", "--Paths: 0", "--Shapes: 0"}));
    Run("shapecanvas.gendata");
    // The second run is the point of the test: if generation appended to the tree instead of
    // replacing it, the root would show "--Shapes: 6" and not 3.
    Run("shapecanvas.gendata");
    EXPECT_THAT(WithoutPointers(Run("shapecanvas.dumpdata")), ElementsAreArray(kTestTreeDump));
}

// Covers three states in turn: no items at all, a canvas that exists but is not selected, and a
// selected canvas.
TEST_F(CanvasHost, CommandsAreDisabledWithoutASelectedCanvasItem)
{
    for (const char *command : {"shapecanvas.gendata", "shapecanvas.dumpdata", "shapecanvas.listen state:true",
                                "shapecanvas.selshape"})
        EXPECT_EQ(RefusalOf(this, host.services(), command), ZR_E_CMD_DISABLED) << command;
    Run("item.create shapecanvas.item name:Canvas");
    // Creating an item also selects it, as the other tests rely on, so the locator takes the
    // selection away from the canvas and the next command must be refused.
    Run("item.create locator name:Other");
    EXPECT_EQ(RefusalOf(this, host.services(), "shapecanvas.gendata"), ZR_E_CMD_DISABLED);
    Run("select.item Canvas");
    EXPECT_EQ(RefusalOf(this, host.services(), "shapecanvas.gendata"), ZR_OK);
}

// Both commands must pick the same canvas for the line count to match, and the look at B
// afterwards shows that generation left it alone.
TEST_F(CanvasHost, WithTwoCanvasItemsSelectedOnlyTheFirstIsUsed)
{
    Run("item.create shapecanvas.item name:A");
    Run("item.create shapecanvas.item name:B");
    Run("select.item A");
    // mode:add keeps A selected and puts B after it; a plain select.item would replace the
    // selection.
    Run("select.item B mode:add");
    Run("shapecanvas.gendata");
    EXPECT_EQ(WithoutPointers(Run("shapecanvas.dumpdata")).size(), kTestTreeDump.size());
    Run("select.item B");
    // The two dashes matter: a generated tree also ends in a "Shapes: 0" line, but with six
    // dashes, so this text as the last line means that B's root has no children.
    EXPECT_THAT(WithoutPointers(Run("shapecanvas.dumpdata")).back(), "--Shapes: 0");
}

// The event lines come back as the output of the gendata command that caused them. The full list
// has 17 entries: 6 shapes, 4 paths and 7 style changes. A second listener would double that to
// 34.
TEST_F(CanvasHost, TheListenerLogsEachEventOnceUntilDetached)
{
    Run("item.create shapecanvas.item name:Canvas");
    Run("shapecanvas.listen state:false");   // nothing attached: nothing changes
    Run("shapecanvas.listen state:true");
    Run("shapecanvas.listen state:true");    // still one listener
    const auto events = Run("shapecanvas.gendata");
    EXPECT_THAT(WithoutPointers(events), ElementsAreArray(kTestTreeEvents));
    // The root is reported as the canvas's root shape, the one the dump shows first.
    const auto dump = Run("shapecanvas.dumpdata");
    // Only the text was compared above, so this ties the first event to an actual object, the root
    // shape.
    EXPECT_EQ(PointerIn(events.at(0)), PointerIn(dump.at(1)));
    Run("shapecanvas.listen state:false");
    // Generation still rebuilds the tree here; only the listener's lines are gone, which is why
    // the output must be empty.
    EXPECT_TRUE(Run("shapecanvas.gendata").empty());
}

// Without a mode the command selects the root shape, with mode:1 it lists what is selected, so the
// calls alternate between changing the selection and reading it.
TEST_F(CanvasHost, SelectingTheRootShapeListsTheCanvasAsTheSelectedShape)
{
    Run("item.create shapecanvas.item name:Canvas");
    EXPECT_TRUE(Run("shapecanvas.selshape mode:1").empty());   // nothing selected yet
    Run("shapecanvas.selshape");
    const auto selected = Run("shapecanvas.selshape mode:1");
    // An ASSERT and not an EXPECT, because the lines below index element 0 and must not run on an
    // empty list.
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(WithoutPointers(selected)[0], "Selected Shape: @");
    const auto dump = Run("shapecanvas.dumpdata");
    EXPECT_EQ(PointerIn(selected[0]), PointerIn(dump.at(1)));
    // Selecting it again keeps one packet.
    Run("shapecanvas.selshape");
    EXPECT_EQ(Run("shapecanvas.selshape mode:1").size(), 1u);
}

TEST_F(CanvasHost, ALongStyleTextIsCutAtTheLogLineLimit)
{
    Run("item.create shapecanvas.item name:Canvas");
    // A root style of 3000 characters, read from a stream the host writes by hand.
    std::vector<std::uint8_t> bytes;
    orvo::BlockWriter out(bytes);
    out.int1(0);
    out.int1(1);
    out.text("label");
    out.text("string");
    out.text(std::string(3000, 'x'));
    out.int1(0);
    // Loads the bytes straight into the canvas, as the generated tree has no style long enough to
    // reach the limit.
    Canvas("Canvas").readStream(bytes);
    const auto dump = Run("shapecanvas.dumpdata");
    // Entries 0 to 2 are the canvas, the root shape and its style count, so 3 is the first style
    // line.
    const std::string &line = dump.at(3);
    // rfind with position 0 tests for a prefix only.
    EXPECT_EQ(line.rfind("---label (string): xxx", 0), 0u);
    // Uncut, the line would have 3019 characters: the 19 of "---label (string): " and the 3000 of
    // the value. At 1023, 1004 of the value's characters are left.
    EXPECT_EQ(line.size(), 1023u);   // the newline is cut too
}
