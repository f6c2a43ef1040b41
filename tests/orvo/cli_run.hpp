// Running the orvo command in-process and keeping what it wrote.
#pragma once

#include <orvo/cli.hpp>

#include <sstream>
#include <string>
#include <vector>

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

inline CommandRun runOrvo(std::vector<std::string> args, orvo::CliEnvironment env = {"/nonexistent/plugins", ""})
{
    args.insert(args.begin(), "orvo");
    // The pointers lead into the strings held by args, so "orvo" has to be inserted first and args
    // must stay untouched until runCli returns.
    std::vector<const char *> argv;
    for (const auto &a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = orvo::runCli(static_cast<int>(argv.size()), argv.data(), env, out, err);
    return {status, out.str(), err.str()};
}
