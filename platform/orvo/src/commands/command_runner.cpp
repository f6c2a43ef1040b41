/*
 * Takes a command text or a parsed line through the whole life of a command object: making it,
 * giving it its arguments, asking whether it is enabled, executing it and collecting its message,
 * query answers and events. spawn, run and describe share setUp, which does everything up to the
 * point of execution. Commands that were run stay registered in listening_ until the runner is
 * destroyed, so their later events can still be reported. Failures before execution are thrown as
 * CommandError, while the command's own outcome is returned in CommandResult.
 */
#include <orvo/command_runner.hpp>

#include "commands/command_arguments.hpp"
#include "services/message_service.hpp"

#include <algorithm>
#include <orvo/command_event_client.hpp>

#include <cstdio>
#include <optional>

namespace orvo {
namespace {

std::string argumentText(const MessageArgument &argument)
{
    if (const auto *text = std::get_if<std::string>(&argument))
        return *text;
    if (const auto *i = std::get_if<int>(&argument))
        return std::to_string(*i);
    char number[32];
    // %g keeps six significant digits, so 0.1234567 reads 0.123457.
    std::snprintf(number, sizeof number, "%g", std::get<double>(argument));
    return number;
}

ZrResult messageCode(void *message)
{
    const HostMessage *msg = HostMessage::fromInterface(message);
    return msg ? msg->record().code : ZR_OK;
}

} // namespace

// One registration per executed command. The reference keeps the command alive for the removal in
// the destructor, and seen counts the client's events that refreshed has already reported.
struct CommandRunner::Listening {
    std::string name;
    InterfaceRef command;
    CommandEventClient *client;
    std::size_t seen = 0;
};

CommandRunner::CommandRunner(HostServices &services) : services_(services) {}

// Each client is taken off its command before its reference is dropped, so that the command does
// not keep a pointer to a released client.
CommandRunner::~CommandRunner()
{
    for (const auto &l : listening_) {
        auto **cmd = l->command.as<vt_IZrCommand>();
        (*cmd)->NotifyRemoveClient(cmd, l->client->eventInterface());
        l->client->release();
    }
}

// A command that refuses the client still runs, only without notifications. The client is then
// released at once, because no Listening will own it.
void CommandRunner::listen(const std::string &name, const InterfaceRef &command) const
{
    auto **cmd = command.as<vt_IZrCommand>();
    auto *client = new CommandEventClient;
    if (ZR_FAILED((*cmd)->NotifyAddClient(cmd, -1, client->eventInterface()))) {
        client->release();
        return;
    }
    listening_.push_back(std::make_unique<Listening>(Listening{name, InterfaceRef::retain(command.get()), client, 0}));
}

// Covers every command listened to so far, so one run may also report what an earlier command sent
// since. With seen at 2 and five events, entries 2 to 4 are listed and seen becomes 5.
std::vector<std::string> CommandRunner::refreshed() const
{
    std::vector<std::string> lines;
    for (const auto &l : listening_) {
        const std::vector<uint32_t> events = l->client->events();
        for (std::size_t i = l->seen; i < events.size(); ++i)
            lines.push_back(l->name + ": refresh (event " + codeText(events[i]) + ")");
        l->seen = events.size();
    }
    return lines;
}

// Prefers the rendered text and otherwise spells out the record: table common, number 2020 and
// argument 1 holding x add ", message common:2020, %1 = x" after the code. A key, when present,
// replaces the number.
std::string CommandRunner::messageText(void *message) const
{
    const HostMessage *msg = HostMessage::fromInterface(message);
    if (!msg)
        return {};
    const MessageRecord record = msg->record();
    if (auto text = services_.messages.render(record))
        return *text;
    if (record.table.empty() && record.arguments.empty())
        return {};   // a bare code: the caller says it
    // No table text: say everything the message holds.
    std::string text = "code " + codeText(record.code);
    if (!record.table.empty())
        text += ", message " + record.table + ":" + (record.key ? *record.key : std::to_string(record.number));
    for (const auto &[index, argument] : record.arguments)
        text += ", %" + std::to_string(index) + " = " + argumentText(argument);
    return text;
}

InterfaceRef CommandRunner::spawn(std::string_view text) const
{
    return spawn(CommandLine::parse(text));
}

struct CommandRunner::Spawned {
    InterfaceRef command;
    InterfaceRef attributes;
    std::vector<uint32_t> queries;
};

InterfaceRef CommandRunner::spawn(const CommandLine &line) const
{
    return setUp(line).command;
}

// The order of steps matters. DialogInit runs before the given arguments are written, so a default
// it sets cannot replace them. The values are written once before ArgSetTypes, so the command can
// settle its types from them, and again once the types stand.
CommandRunner::Spawned CommandRunner::setUp(const CommandLine &line) const
{
    void *made = nullptr;
    const ZrResult rc = services_.servers.generate(line.name, IID_IZrCommand, &made);
    if (rc == ZR_E_NOTFOUND)
        throw CommandError(rc, "unknown command '" + line.name + "'");
    if (ZR_FAILED(rc))
        throw CommandError(rc, line.name + ": the command could not be made (" + codeText(rc) + ")");
    InterfaceRef command = InterfaceRef::adopt(made);
    InterfaceRef attributes = command.query(IID_IZrAttributes);
    if (!attributes) {
        if (!line.arguments.empty())
            throw CommandError(ZR_E_NOINTERFACE, line.name + ": the command takes no arguments");
    }
    auto **cmd = command.as<vt_IZrCommand>();
    const ZrResult init = (*cmd)->DialogInit(cmd);
    if (ZR_FAILED(init) && init != ZR_E_NOTIMPL)
        throw CommandError(init, line.name + ": setting up the arguments failed (" + codeText(init) + ")");
    if (!attributes)
        return {std::move(command), {}, {}};

    CommandArguments arguments(line.name, cmd, attributes.as<vt_IZrAttributes>());
    arguments.assign(line.arguments);
    arguments.write(false);
    arguments.checkRequired();
    const ZrResult types = (*cmd)->ArgSetTypes(cmd);
    if (types == ZR_E_ARG_UNSET)
        arguments.checkRequired();   // names what the command misses
    // Also reached when checkRequired above found nothing to name, so an unset argument still
    // stops the setup here.
    if (ZR_FAILED(types) && types != ZR_E_NOTIMPL)
        throw CommandError(types, line.name + ": the argument types could not be settled (" + codeText(types) + ")");
    arguments.write(true);
    arguments.checkEnabled();
    std::vector<uint32_t> queries = arguments.queries();
    return {std::move(command), std::move(attributes), std::move(queries)};
}

CommandResult CommandRunner::run(std::string_view text) const
{
    const CommandLine line = CommandLine::parse(text);
    const Spawned spawned = setUp(line);
    auto **cmd = spawned.command.as<vt_IZrCommand>();
    // A text that only asks for values is a look, not an edit: the command runs so that it can
    // answer, but what it stores in the configuration is put back.
    const bool onlyQueries = !line.arguments.empty() &&
                             std::all_of(line.arguments.begin(), line.arguments.end(),
                                         [](const CommandArgument &a) { return a.query; });
    // Stays empty unless every argument is a query. all_of is also true for an empty list, hence
    // the separate test that keeps a command without arguments an ordinary run. putBack refers to
    // this variable, so it must be declared first.
    std::optional<ConfigStore::Snapshot> kept;
    if (onlyQueries)
        kept = services_.config.snapshot();
    // The destructor restores on every way out of run, exceptions included, and only after the
    // result has been gathered.
    struct PutBack {
        ConfigStore &config;
        std::optional<ConfigStore::Snapshot> &kept;
        ~PutBack()
        {
            if (kept)
                config.restore(std::move(*kept));
        }
    } putBack{services_.config, kept};

    InterfaceRef enableMessage = InterfaceRef::adopt((new HostMessage)->primaryInterface());
    const ZrResult enabled = (*cmd)->Enable(cmd, enableMessage.get());
    // A command that does not implement Enable counts as enabled.
    if (ZR_FAILED(enabled) && enabled != ZR_E_NOTIMPL) {
        const std::string why = messageText(enableMessage.get());
        throw CommandError(enabled, line.name + ": the command is disabled" + (why.empty() ? "" : ": " + why));
    }

    // Listening starts before Execute so that events sent during it are caught.
    listen(line.name, spawned.command);
    (*cmd)->Execute(cmd, 0);

    CommandResult result;
    void *message = nullptr;
    if (ZR_SUCCEEDED((*cmd)->Message(cmd, &message)) && message) {
        // Message hands over a reference, which held gives back once the code and the text have
        // been read.
        InterfaceRef held = InterfaceRef::adopt(message);
        result.code = messageCode(message);
        result.message = messageText(message);
    }
    if (!spawned.queries.empty()) {
        CommandArguments arguments(line.name, cmd, spawned.attributes.as<vt_IZrAttributes>());
        for (uint32_t index : spawned.queries)
            result.queries.emplace_back(arguments.argName(index), arguments.readBack(index));
    }
    result.notifications = refreshed();
    return result;
}

std::vector<ArgumentDescription> CommandRunner::describe(const std::string &name) const
{
    CommandLine line;
    line.name = name;
    const Spawned spawned = setUp(line);
    std::vector<ArgumentDescription> described;
    if (!spawned.attributes)
        return described;
    CommandArguments arguments(line.name, spawned.command.as<vt_IZrCommand>(),
                               spawned.attributes.as<vt_IZrAttributes>());
    for (uint32_t i = 0; i < arguments.count(); ++i)
        described.push_back(arguments.describe(i));
    return described;
}

} // namespace orvo
