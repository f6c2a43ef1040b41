// What every verb of the command shares: the global options, the output streams and the
// host, which is made on first use with the user values of the command line set.
#pragma once

#include <orvo/cli.hpp>
#include <orvo/host.hpp>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace orvo {

struct GlobalOptions {
    std::vector<std::string> modules;      // --module LIB
    std::vector<std::string> userValues;   // --set NAME[:TYPE]=VALUE
    bool printLog = false;                 // --log
    bool verbose = false;                  // --verbose
    std::string configDir;                 // --config DIR
};

class CliSession {
public:
    CliSession(const CliEnvironment &env, std::ostream &out, std::ostream &err);
    ~CliSession();

    GlobalOptions options;
    std::ostream &out;
    std::ostream &err;
    int status = 0;

    // The host with the command line's user values; throws UserValueError.
    Host &host();
    // Loads the found modules (plug-in folder, ORVO_MODULE_PATH, --module) or, when
    // `libraries` is not empty, those and the --module ones only. A library that fails is
    // reported and skipped; answers whether all loaded.
    bool loadModules(const std::vector<std::string> &libraries = {});
    // Whether progress may be drawn: only when the error stream is the process's terminal.
    bool interactive() const;
    // Writes the configuration when it changed; with --log, the event log on the error stream,
    // once the verb has run.
    void finish();

private:
    const CliEnvironment &env_;
    std::unique_ptr<Host> host_;
};

// Each verb adds its subcommand; its callback runs the verb and sets the session's status.
void addModulesVerb(CLI::App &app, CliSession &session);
void addCmdVerb(CLI::App &app, CliSession &session);
void addSceneVerbs(CLI::App &app, CliSession &session);

class HostScene;
struct HostServices;
class SelectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Selects "item:NAME", "channel:ITEM/CHANNEL" or "cinema" (the scene itself) in the scene;
// throws SelectionError when the text names nothing there.
void applySelection(HostServices &services, HostScene &scene, const std::string &wanted);

// The event log's warnings and errors after a load. A warning the module also showed to the
// user (its summary of the others) is listed but not counted.
struct LoadEvents {
    struct Entry {
        std::string kind, text;
        bool counted;
    };
    std::vector<Entry> entries;
    std::size_t warnings = 0, errors = 0;
};
LoadEvents collectLoadEvents(CliSession &session);
// After a load: the status lines (verbose), the event log's warnings and errors, their count.
void printLoadReport(CliSession &session, bool verbose);
// The same report for a JSON dump: {"entries": [{kind, text, counted}], "warnings", "errors"}.
nlohmann::ordered_json loadEventsJson(CliSession &session);

} // namespace orvo
