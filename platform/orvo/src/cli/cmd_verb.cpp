/*
 * Runs command texts of the loaded modules against one scene, and turns selection texts into
 * selections. The verb's callback passes the parsed options to runCommands, which loads the
 * modules, then the scene, applies the selections, runs the commands in order and at last writes
 * the dump, the drawing and the saved scene. Each step returns the exit status as soon as it
 * fails, so later steps, saving among them, do not happen. The scene, its runtime and the
 * selection store are shared by all commands of one call, so a command sees what earlier ones
 * changed.
 */
#include "cli/cli_session.hpp"
#include "commands/command_arguments.hpp"
#include "runtime/view_draw.hpp"

#include <orvo/command_runner.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene_io.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/scene/scene_dump.hpp>
#include <orvo/scene_runtime.hpp>

#include <CLI/CLI.hpp>

#include <cstring>
#include <fstream>
#include <memory>

namespace orvo {
namespace {

// Filled by the parser and read by runCommands; an empty text means that the option was not given.
struct CmdOptions {
    std::string describe;                   // --describe NAME: list its arguments, run nothing
    std::string scene;                      // loaded before anything is selected
    std::vector<std::string> selections;   // TYPE:NAME
    std::vector<std::string> commands;
    std::string save;                       // written once every command ran
    bool dump = false;                      // the scene, with evaluated values, at the end
    bool refresh = false;                   // say which commands their notifiers refreshed
    std::string draw;                       // an SVG of what the items drew in a 3D view
};

} // namespace

// Searches in the model's item order, so of several items with the same name the first is taken.
// Items without a name are passed over, and no match throws instead of giving null.
static scene::Item &itemNamed(const HostScene &scene, const std::string &name)
{
    for (const auto &item : scene.model().items())
        if (item->name() && name == item->name())
            return *item;
    throw SelectionError("the scene has no item named '" + name + "'");
}

// "item:NAME", "channel:ITEM/CHANNEL" or "cinema" (the scene itself).
void applySelection(HostServices &services, HostScene &scene, const std::string &wanted)
{
    SelectionStore &store = services.selection;
    // Without a colon the whole text is the type and the name stays empty, which is how plain
    // `cinema` is read.
    const auto colon = wanted.find(':');
    const std::string type = wanted.substr(0, colon);
    const std::string name = colon == std::string::npos ? "" : wanted.substr(colon + 1);
    const auto info = store.typeByName(type);
    // The store has to know the type even for the names handled below, since its code is what
    // select() is given.
    if (!info)
        throw SelectionError("unknown selection type '" + type + "'");
    if (type == "cinema") {
        const ScenePacket packet{&scene.model()};
        store.select(info->code, &packet);
    } else if (type == "item") {
        const ItemPacket packet{&itemNamed(scene, name)};
        store.select(info->code, &packet);
    } else if (type == "channel") {
        // The last slash divides the text, so an item name may contain slashes itself:
        // `channel:Rig/Arm/size` means channel `size` of item `Rig/Arm`.
        const auto slash = name.rfind('/');
        if (slash == std::string::npos)
            throw SelectionError("a channel is selected as channel:ITEM/CHANNEL");
        scene::Item &item = itemNamed(scene, name.substr(0, slash));
        std::uint32_t index = 0;
        if (!item.findChannel(name.substr(slash + 1), index))
            throw SelectionError("item '" + name.substr(0, slash) + "' has no channel '" + name.substr(slash + 1) + "'");
        const ChannelPacket packet{&item, static_cast<int64_t>(index)};
        store.select(info->code, &packet);
    } else {
        // Reached for types the store knows but for which no packet can be built from a text here.
        throw SelectionError("selection type '" + type + "' cannot be set from the command line");
    }
}

namespace {

// Writes one line per argument with its choices indented below, and returns the exit status. A
// required, disabled float argument `size` with value 2 is written as `size (float, required,
// disabled): 2`.
int describeCommand(CliSession &session, const std::string &name)
{
    try {
        const CommandRunner runner(session.host().services());
        const std::vector<ArgumentDescription> arguments = runner.describe(name);
        session.out << name << (arguments.empty() ? ": no arguments\n" : "\n");
        for (const ArgumentDescription &a : arguments) {
            session.out << "  " << a.name << " (" << a.type << (a.required ? ", required" : "")
                        << (a.enabled ? "" : ", disabled") << "): " << a.value << '\n';
            for (const std::string &choice : a.choices)
                session.out << "      " << choice << '\n';
        }
    } catch (const CommandError &e) {
        session.err << "orvo: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

// Returns 0 when every step succeeded, 2 when a selection or command text could not be read, and 1
// for other failures it handles.
int runCommands(CliSession &session, const CmdOptions &options)
{
    // A single library that fails to load ends the verb here, unlike the verbs that load a scene
    // file, which go on and only report status 1.
    if (!session.loadModules())
        return 1;
    // Comes before any scene is made, so --describe wins over commands, selections and output
    // options given with it.
    if (!options.describe.empty())
        return describeCommand(session, options.describe);
    HostServices &services = session.host().services();
    HostScene scene;
    services.selection.setScene(&scene);
    // The selection store holds a plain pointer to the local scene, so it is cleared on every way
    // out. Locals are destroyed in reverse order: the runtime first, then this guard, then the
    // scene. Declaring the guard before the scene would leave the store pointing at a destroyed
    // scene.
    struct Unset {
        SelectionStore &store;
        ~Unset() { store.setScene(nullptr); }
    } unset{services.selection};

    // Made before the load: items a scene file brings get their package instances from it.
    SceneRuntime runtime(services, scene);
    // Without --scene the commands start on the newly made scene.
    if (!options.scene.empty()) {
        try {
            loadScene(session.host(), scene, options.scene, {});
        } catch (const SceneIoError &e) {
            session.err << "orvo: " << e.what() << '\n';
            return 1;
        }
    }
    try {
        // Follows the load because the names are looked up among the scene's items.
        for (const auto &wanted : options.selections)
            applySelection(services, scene, wanted);
    } catch (const SelectionError &e) {
        session.err << "orvo: --select " << e.what() << '\n';
        return 2;
    }

    // Called once the scene is loaded and before the first command runs.
    runtime.itemsChanged();
    const CommandRunner runner(services);
    // Starts at the number of lines already logged, so what the load wrote is not printed. With 5
    // lines logged by then and 2 written by a command, those 2 are printed and the count becomes
    // 7, so no line is shown twice.
    std::size_t shown = services.log.lines().size();
    // What the commands wrote for the user, as it comes.
    auto showLines = [&] {
        for (const auto &line : services.log.lines(shown)) {
            session.out << line << '\n';
            ++shown;
        }
    };
    for (const auto &text : options.commands) {
        // Prints the command's log lines when the loop body is left, also by a return. As it is
        // declared outside the try, its destructor runs after the handlers, so these lines follow
        // the result's own output or the error message.
        struct Shown {
            decltype(showLines) &show;
            ~Shown() { show(); }
        } lines{showLines};
        try {
            const CommandResult result = runner.run(text);
            // A command can fail in two ways: by a failure code in its result, handled here, or by
            // an exception, handled below. Both end the loop, so later commands do not run.
            if (ZR_FAILED(result.code)) {
                // The text is parsed again only to get the command's bare name for the message.
                session.err << "orvo: " << CommandLine::parse(text).name << " failed with " << codeText(result.code)
                            << (result.message.empty() ? "" : ": " + result.message) << '\n';
                return 1;
            }
            if (!result.message.empty())
                session.out << result.message << '\n';
            for (const auto &[name, value] : result.queries)
                session.out << name << ": " << value << '\n';
            // Without --refresh the loop runs over an empty vector. Otherwise it runs over a copy
            // of the notifications, which the range-based for keeps alive until it ends.
            for (const auto &line : options.refresh ? result.notifications : std::vector<std::string>())
                session.out << line << '\n';
        } catch (const CommandLineError &e) {
            session.err << "orvo: bad command text '" << text << "': " << e.what() << '\n';
            return 2;
        } catch (const CommandError &e) {
            session.err << "orvo: " << e.what() << '\n';
            return 1;
        }
    }
    if (options.dump) {
        scene::writeDumpText(scene.model(), session.out);
        writeEvaluated(runtime, session.out);
    }
    if (!options.draw.empty()) {
        std::ofstream svg(options.draw);
        writeSvg(drawItems(runtime), svg);
        // One check covers all of it: a file that could not be opened, a failed write and a failed
        // flush each leave the stream in a failed state.
        if (!svg.flush()) {
            session.err << "orvo: could not write " << options.draw << '\n';
            return 1;
        }
    }
    // Last on purpose of order: a failed command or drawing has returned by now, so the target
    // file is not touched in that case.
    if (!options.save.empty()) {
        try {
            saveScene(session.host(), scene, options.save, {});
        } catch (const SceneIoError &e) {
            session.err << "orvo: " << e.what() << '\n';
            return 1;
        }
    }
    return 0;
}

} // namespace

void addCmdVerb(CLI::App &app, CliSession &session)
{
    // Shared with the callback, because the parser fills these fields and runs the callback only
    // after this function has returned.
    auto options = std::make_shared<CmdOptions>();
    CLI::App *verb = app.add_subcommand(
        "cmd", "Run commands of the loaded modules, in order, stopping at the first that fails");
    verb->footer(
        "A command is one text: its name, then arguments by position (`value`) or by name\n"
        "(`name:value` or `name=value`); quote texts with blanks. Integer arguments with\n"
        "choices take the choice's name too, booleans true/false/yes/no/on/off.\n"
        "`name:?` prints the argument's value once the command ran.\n"
        "--select sets the selection every command sees, before the first runs:\n"
        "  item:NAME            the item of that name\n"
        "  channel:ITEM/NAME    a channel of an item\n"
        "  cinema               the scene\n"
        "--describe NAME lists a command's arguments with their types, choices, values and\n"
        "whether they are enabled, and runs nothing.\n"
        "Example: orvo cmd 'loaderOptions.fbx2013 importUnits:? loadCameras:?'\n"
        "Exit status: 0 all ran, 1 the scene did not load, or a command is unknown, refused its\n"
        "arguments, is disabled or failed, 2 the command text or a selection could not be read.");
    verb->add_option("--scene", options->scene, "Load this file into the scene the commands work on")
        ->type_name("FILE");
    verb->add_option("--save", options->save, "Save the scene to this file once the commands ran (.orvo: the host's own)")
        ->type_name("FILE");
    // One text per --select; without the limit the command texts after it would be taken as
    // further selections.
    verb->add_option("--select", options->selections, "Select this before running")
        ->type_name("TYPE:NAME")
        ->allow_extra_args(false);
    verb->add_flag("--refresh", options->refresh,
                   "Say when a command that ran is told to refresh by its notifiers (a command\n"
                   "keeps listening after it ran, as a user interface showing it would)");
    verb->add_option("--draw", options->draw, "Write what the items draw in a 3D view as an SVG picture (front view)")
        ->type_name("FILE");
    verb->add_flag("--dump", options->dump, "Write the scene after the commands, with the values its modifiers computed");
    verb->add_option("--describe", options->describe, "List this command's arguments instead of running commands")
        ->type_name("NAME");
    // A positional vector: each remaining word of the command line is one whole command text,
    // hence the quotes in the example above.
    verb->add_option("COMMAND", options->commands, "Command text: name and arguments");
    verb->callback([&session, options] {
        // Checked here and not by making COMMAND required, since --describe is valid without any
        // command.
        if (options->describe.empty() && options->commands.empty()) {
            session.err << "orvo: cmd needs a command text (or --describe NAME)\n";
            session.status = 2;
            return;
        }
        session.status = runCommands(session, *options);
    });
}

} // namespace orvo
