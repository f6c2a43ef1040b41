// Command strings in the host's usual form, read into a name and arguments.
#include <orvo/command_line.hpp>

#include <gtest/gtest.h>

namespace {

using orvo::CommandArgument;
using orvo::CommandLine;

struct ParseCase {
    const char *text;
    const char *name;
    std::vector<CommandArgument> arguments;
};

class CommandLineParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, ReadsNameAndArguments)
{
    const ParseCase &c = GetParam();
    const CommandLine line = CommandLine::parse(c.text);
    EXPECT_EQ(line.name, c.name);
    EXPECT_EQ(line.arguments, c.arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineParse,
    testing::Values(
        ParseCase{"item.create", "item.create", {}},
        ParseCase{"  spaced\t  out  ", "spaced", {{"", "out"}}},
        ParseCase{"c 1 2.5 -3", "c", {{"", "1"}, {"", "2.5"}, {"", "-3"}}},
        ParseCase{"c size:2 mode=edges", "c", {{"size", "2"}, {"mode", "edges"}}},
        ParseCase{"c a.b:1 x_y=2", "c", {{"a.b", "1"}, {"x_y", "2"}}},
        // Quotes group blanks and keep separators; a named value may be quoted.
        ParseCase{"c \"two words\" 'single quoted'", "c", {{"", "two words"}, {"", "single quoted"}}},
        ParseCase{"c name:\"Edge set\" path='a b=c'", "c", {{"name", "Edge set"}, {"path", "a b=c"}}},
        ParseCase{"c \"a:b\" 'x=y'", "c", {{"", "a:b"}, {"", "x=y"}}},
        ParseCase{"c \"say \\\"hi\\\"\" 'back\\slash'", "c", {{"", "say \"hi\""}, {"", "back\\slash"}}},
        ParseCase{"c empty:\"\" \"\"", "c", {{"empty", ""}, {"", ""}}},
        // Only the first separator splits; what follows belongs to the value.
        ParseCase{"c time:12:30 eq=a=b", "c", {{"time", "12:30"}, {"eq", "a=b"}}},
        // A word that is no name before the separator stays a positional value.
        ParseCase{"c 3:4 /tmp/x:y", "c", {{"", "3:4"}, {"", "/tmp/x:y"}}}));

TEST(CommandLineParse, BadTextSaysWhatIsWrong)
{
    const struct {
        const char *text;
        const char *says;
    } cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"c \"open", "not closed"},
        {"c 'open", "at character 3"},
        {"c :5", "name is missing"},
        {"c =5", "name is missing"},
        {"name:value", "begin with the command's name"},
        {"\"\" x", "begin with the command's name"},
    };
    for (const auto &c : cases) {
        try {
            CommandLine::parse(c.text);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const orvo::CommandLineError &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

} // namespace
