// The `orvo` command: global options, then one verb.
//
//   orvo [--module LIB]... [--set NAME[:TYPE]=VALUE]... [--log] modules [LIB...]
//
//   orvo::CliEnvironment env = orvo::CliEnvironment::fromProcess();
//   return orvo::runCli(argc, argv, env, std::cout, std::cerr);
//
// The environment says where modules are found, so tests can run the command in-process.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace orvo {

struct CliEnvironment {
    std::filesystem::path pluginDir;   // <dir of orvo>/plugins
    std::string modulePath;            // ORVO_MODULE_PATH, ':'-separated folders

    static CliEnvironment fromProcess();
};

// The exit status: 0 on success, 1 when something failed, 2 for a bad command line.
int runCli(int argc, const char *const *argv, const CliEnvironment &env, std::ostream &out, std::ostream &err);

} // namespace orvo
