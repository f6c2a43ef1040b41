// The canvas's stream form through the host's block writer and reader: what is written, that
// what is read writes back byte for byte, and that a bad stream changes nothing.
#include "canvas_host.hpp"

#include <functional>

using ::testing::ElementsAreArray;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a stream the way the canvas writes one.
struct StreamBuilder {
    // Declared before out, which is bound to it when the builder is made.
    Bytes bytes;
    orvo::BlockWriter out{bytes};

    // A node is its paths, then its styles, then its child shapes, each list led by its count. The
    // builder does not check that a count matches what follows, which the bad streams make use of.
    StreamBuilder &Count(int n)
    {
        out.int1(n);
        return *this;
    }
    StreamBuilder &Path(bool closed, const std::vector<std::pair<double, double>> &knots)
    {
        const std::int32_t flag = closed ? 1 : 0;
        out.values(&flag, 1);
        out.int1(static_cast<std::int32_t>(knots.size()));
        for (const auto &[x, y] : knots) {
            // A knot is two blocks of one double each, not one block of two.
            out.doubles(&x, 1);
            out.doubles(&y, 1);
        }
        return *this;
    }
    // The type is a name the host has to know. Several types can share this form: the cases below
    // write distance and float through it.
    StreamBuilder &FloatStyle(const std::string &name, const std::string &type, double value)
    {
        out.text(name);
        out.text(type);
        out.doubles(&value, 1);
        return *this;
    }
    StreamBuilder &IntStyle(const std::string &name, const std::string &type, std::int32_t value)
    {
        out.text(name);
        out.text(type);
        out.values(&value, 1);
        return *this;
    }
    StreamBuilder &TextStyle(const std::string &name, const std::string &text)
    {
        out.text(name);
        out.text("string");
        out.text(text);
        return *this;
    }
    // A node with nothing in it.
    StreamBuilder &EmptyNode() { return Count(0).Count(0).Count(0); }
};

// Each level has no paths, no styles and one child, and an empty node ends the chain. Nested(2)
// writes the counts 0 0 1, 0 0 1, 0 0 0, which makes three nodes.
Bytes Nested(int depth)
{
    StreamBuilder b;
    for (int i = 0; i < depth; ++i)
        b.Count(0).Count(0).Count(1);
    b.EmptyNode();
    return b.bytes;
}

Bytes ManyKnots(int count)
{
    std::vector<std::pair<double, double>> knots;
    for (int i = 0; i < count; ++i)
        knots.emplace_back(i * 0.001, 1.0 - i * 0.001);
    StreamBuilder b;
    b.Count(1).Path(false, knots).Count(0).Count(0);
    return b.bytes;
}

struct StreamCase {
    const char *name;
    // A function, so that a large stream is built only when its case runs.
    std::function<Bytes()> make;
};

const StreamCase kStreams[] = {
    {"empty canvas", [] { return StreamBuilder().EmptyNode().bytes; }},
    {"root path and styles of every kind",
     [] {
         StreamBuilder b;
         b.Count(1).Path(false, {{0.937, 0.531}, {0.531, 0.937}});
         b.Count(4)
             .FloatStyle("lineWidth", "distance", 0.001)
             .IntStyle("visible", "integer", -7)
             .IntStyle("filled", "boolean", 1)
             .TextStyle("label", "two words");
         return b.Count(0).bytes;
     }},
    {"deep nesting", [] { return Nested(300); }},
    {"many knots", [] { return ManyKnots(20000); }},
    {"long texts in pieces",
     [] {
         StreamBuilder b;
         b.Count(0).Count(2).TextStyle(std::string(127, 'n'), std::string(128, 't'));
         b.FloatStyle(std::string(1000, 'm'), "float", 2.5);
         return b.Count(0).bytes;
     }},
    {"children with their own styles",
     [] {
         StreamBuilder b;
         // The root has no paths or styles and two children. The first child has one closed path
         // of three knots, one style and no children; the second is empty.
         b.Count(0).Count(0).Count(2);
         b.Count(1).Path(true, {{0, 0}, {1, 0}, {1, 1}}).Count(1).FloatStyle("fillColor.R", "float", 0.25).Count(0);
         b.EmptyNode();
         return b.bytes;
     }},
};

} // namespace

TEST_F(CanvasHost, AnEmptyCanvasWritesThreeZeroCounts)
{
    Run("item.create shapecanvas.item name:Canvas");
    EXPECT_EQ(Canvas("Canvas").writeStream(), StreamBuilder().EmptyNode().bytes);
}

TEST_F(CanvasHost, AnOpenRootPathWritesItsFlagCountsAndKnots)
{
    Run("item.create shapecanvas.item name:Canvas");
    StreamBuilder b;
    // One path, then no styles and no shapes.
    b.Count(1).Path(false, {{0.937, 0.531}, {0.531, 0.937}}).Count(0).Count(0);
    Canvas("Canvas").readStream(b.bytes);
    EXPECT_EQ(Canvas("Canvas").writeStream(), b.bytes);
}

// Each case reads into a new canvas: a read keeps the root styles a canvas had.
TEST_F(CanvasHost, WhatIsReadWritesBackByteForByte)
{
    for (const StreamCase &c : kStreams) {
        // The case name doubles as the item's name and is quoted because it contains spaces.
        Run(std::string("item.create shapecanvas.item name:'") + c.name + "'");
        const Bytes stream = c.make();
        Canvas(c.name).readStream(stream);
        EXPECT_EQ(Canvas(c.name).writeStream(), stream) << c.name;
    }
}

TEST_F(CanvasHost, AReadKeepsTheRootStylesFirstAndReplacesPathsAndShapes)
{
    Run("item.create shapecanvas.item name:Canvas");
    StreamBuilder first;
    // One path, one style and one child, so that the second read has something of each kind to
    // keep or replace.
    first.Count(1).Path(true, {{0, 0}}).Count(1).FloatStyle("a", "float", 1.0).Count(1).EmptyNode();
    Canvas("Canvas").readStream(first.bytes);
    StreamBuilder second;
    second.Count(0).Count(1).IntStyle("b", "integer", 2).Count(0);
    Canvas("Canvas").readStream(second.bytes);
    StreamBuilder expected;
    // The path and child of the first stream are gone, while its style stays ahead of the new one:
    // two styles in all.
    expected.Count(0).Count(2).FloatStyle("a", "float", 1.0).IntStyle("b", "integer", 2).Count(0);
    EXPECT_EQ(Canvas("Canvas").writeStream(), expected.bytes);
}

TEST_F(CanvasHost, TheTestTreeSurvivesAStreamIntoAnotherCanvas)
{
    Run("item.create shapecanvas.item name:A");
    Run("shapecanvas.gendata");
    const auto before = WithoutPointers(Run("shapecanvas.dumpdata"));
    const Bytes stream = Canvas("A").writeStream();
    Run("item.create shapecanvas.item name:B");
    // The listener has to be on before the tree is made, as its lines are what the read is
    // compared with.
    Run("shapecanvas.listen state:true");
    const auto events = Run("shapecanvas.gendata");   // the listener's lines for the test tree
    // B now holds the test tree itself and is emptied first, so that the read below starts from an
    // empty tree.
    Canvas("B").readStream(Bytes(StreamBuilder().EmptyNode().bytes));
    const auto read = WithoutPointers([&] {
        // A read is no command, so Run cannot collect its lines; they are taken from the log's
        // length before the read onwards.
        const std::size_t from = host.log().lines().size();
        Canvas("B").readStream(stream);
        return host.log().lines(from);
    }());
    // A read replaces the tree and reports it as the test tree's own attach does.
    EXPECT_THAT(read, ElementsAreArray(WithoutPointers(events)));
    EXPECT_EQ(Canvas("B").writeStream(), stream);
    // Pointers are masked on both sides because the two trees lie at different addresses.
    EXPECT_THAT(WithoutPointers(Run("shapecanvas.dumpdata")), ElementsAreArray(before));
}

TEST_F(CanvasHost, AnyNonZeroClosedFlagReadsAsClosed)
{
    Run("item.create shapecanvas.item name:Canvas");
    StreamBuilder b;
    const std::int32_t odd = 7;
    b.Count(1);
    // Written directly, since Path turns its argument into 0 or 1. The three counts after it are
    // the knots, the styles and the shapes.
    b.out.values(&odd, 1);
    b.Count(0).Count(0).Count(0);
    Canvas("Canvas").readStream(b.bytes);
    StreamBuilder expected;
    // The flag was read as 7 and is written as 1, so this stream does not come back byte for byte.
    expected.Count(1).Path(true, {}).Count(0).Count(0);
    EXPECT_EQ(Canvas("Canvas").writeStream(), expected.bytes);
}

TEST_F(CanvasHost, ABadStreamIsRefusedAndLeavesTheCanvasAsItWas)
{
    Run("item.create shapecanvas.item name:Canvas");
    Run("shapecanvas.gendata");
    // A full tree and not an empty canvas, so that a read which changed part of it before failing
    // would show.
    const Bytes good = Canvas("Canvas").writeStream();

    struct Corruption {
        const char *name;
        std::function<Bytes()> make;
    };
    // The cases cover data cut short, a wrong block, leftover data, a count larger than the
    // stream, an unknown type and too much depth. 300 levels are accepted further up and 5000 are
    // refused here, so the reader's limit lies between.
    const Corruption corruptions[] = {
        {"truncated in a count", [&] { return Bytes(good.begin(), good.begin() + 3); }},
        {"truncated in a knot", [&] { return Bytes(good.begin(), good.begin() + 60); }},
        {"truncated before the last count", [&] { return Bytes(good.begin(), good.end() - 9); }},
        {"a double where a count belongs",
         [&] {
             Bytes b = good;
             // The first byte is the tag of the first count's block.
             b[0] = static_cast<std::uint8_t>(orvo::BlockTag::Doubles);
             return b;
         }},
        {"data after the tree",
         [&] {
             Bytes b = good;
             // One byte too many is enough: the tree has to use up the whole stream.
             b.push_back(0);
             return b;
         }},
        {"a count past the data", [] { return StreamBuilder().Count(1000000).bytes; }},
        {"a style of a type the host lacks",
         [] { return StreamBuilder().Count(0).Count(1).FloatStyle("x", "nosuchtype", 1.0).Count(0).bytes; }},
        {"nesting deeper than the reader takes", [] { return Nested(5000); }},
    };
    for (const Corruption &c : corruptions) {
        EXPECT_THROW(Canvas("Canvas").readStream(c.make()), orvo::BlockError) << c.name;
        // Checked after each case because they share one canvas, and a change left by one would
        // spoil those after it.
        EXPECT_EQ(Canvas("Canvas").writeStream(), good) << c.name;
    }
}

TEST_F(CanvasHost, TheReaderSaysWhereAStreamGoesWrong)
{
    Run("item.create shapecanvas.item name:Canvas");
    try {
        // The count promises two paths and the data ends right after it, so the reader fails where
        // the first path should begin, at byte 9.
        Canvas("Canvas").readStream(StreamBuilder().Count(2).bytes);
        // Without this the test would pass when nothing is thrown.
        FAIL() << "a truncated stream was taken";
    } catch (const orvo::BlockError &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("0x84000001"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("at byte 9"));
    }
}
