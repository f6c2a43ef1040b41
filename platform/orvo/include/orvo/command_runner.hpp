// Running a command server the way the host does, from a command string.
//
//   orvo::CommandRunner runner(host.services());
//   orvo::CommandResult r = runner.run("loaderOptions.fbx2013 loadCameras:false importUnits=cm");
//   if (ZR_FAILED(r.code)) std::cerr << r.message;      // the command reported a failure
//
// `spawn` makes the command and sets it up: DialogInit (no user is asked: arguments keep their
// defaults), the arguments of the text written through IZrAttributes, ArgSetTypes, then the
// arguments of variable type. `run` then asks Enable, calls Execute(0) and reads the command's
// message; a text whose arguments are all queries (`name:?`) is a look: what the command stores
// in the configuration while it answers is put back. Text that names no command, an argument the command lacks, a value its type does
// not take, an unset required (type-determining) argument or a disabled command or argument
// throw CommandError with the code and a message for the user; failures of the command itself
// come back in the result. Every command that ran keeps listening to its notifiers (NotifyAddClient
// with a host client) until the runner goes; the refreshes they receive come with later results.
#pragma once

#include <orvo/command_line.hpp>
#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo {

struct CommandResult {
    ZrResult code = ZR_OK;
    std::string message;   // the message's text; empty when the command said nothing
    // The arguments the text asked for (`name:?`), read after Execute: name and value.
    std::vector<std::pair<std::string, std::string>> queries;
    // Commands run so far that their notifiers told to refresh meanwhile, one line each.
    std::vector<std::string> notifications;
};

// What `orvo cmd --describe` shows of an argument.
struct ArgumentDescription {
    std::string name, type;
    std::vector<std::string> choices;   // "label = value" of a choice argument
    std::string value;                  // as a query reads it
    bool enabled = true;
    bool required = false;
};

class CommandError : public std::runtime_error {
public:
    CommandError(ZrResult code, const std::string &what) : std::runtime_error(what), code_(code) {}
    ZrResult code() const { return code_; }

private:
    ZrResult code_;
};

class CommandRunner {
public:
    explicit CommandRunner(HostServices &services);
    // The commands that listen to their notifiers stop listening.
    ~CommandRunner();
    CommandRunner(const CommandRunner &) = delete;
    CommandRunner &operator=(const CommandRunner &) = delete;

    // The command's IZrCommand face, set up; throws CommandError or CommandLineError.
    InterfaceRef spawn(std::string_view text) const;
    InterfaceRef spawn(const CommandLine &line) const;
    CommandResult run(std::string_view text) const;

    // Every argument of the command after its dialog: type, choices, value, whether enabled.
    std::vector<ArgumentDescription> describe(const std::string &name) const;

    // The text of a host message: its table text, else its code, table and arguments; empty
    // for a message that holds a code only.
    std::string messageText(void *message) const;

private:
    struct Spawned;
    Spawned setUp(const CommandLine &line) const;
    void listen(const std::string &name, const InterfaceRef &command) const;
    std::vector<std::string> refreshed() const;

    HostServices &services_;
    // Each command that ran stays, as a user interface shows it, with a client of its notifiers.
    struct Listening;
    mutable std::vector<std::unique_ptr<Listening>> listening_;
};

} // namespace orvo
