/*
 * Builds the command line, runs the chosen verb and turns the outcome into the exit status. Global
 * options are parsed straight into the session's options; the verbs' callbacks run inside
 * app.parse and leave their result in session.status. What a callback throws therefore arrives at
 * the handlers after the parse, where 2 stands for a command line or user value that could not be
 * used and 1 for other exceptions. After a parse that threw nothing, the session is finished and
 * its status returned.
 */
#include <orvo/cli.hpp>

#include "cli/cli_session.hpp"

#include <orvo/module_search.hpp>
#include <orvo/user_values.hpp>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>

namespace orvo {
namespace {

std::string verbNames(const CLI::App &app)
{
    std::string names;
    // The filter that accepts everything matters: without a filter CLI11 gives only the
    // subcommands that were parsed, not all that were declared.
    for (const CLI::App *verb : app.get_subcommands([](const CLI::App *) { return true; }))
        names += (names.empty() ? "" : ", ") + verb->get_name();
    return names;
}

// The first word that is neither an option nor an option's value, when no verb took it.
std::string unknownVerb(const CLI::App &app, int argc, const char *const *argv)
{
    const std::vector<const CLI::App *> verbs = app.get_subcommands([](const CLI::App *) { return true; });
    for (const CLI::App *verb : verbs)
        if (verb->parsed())
            return {};
    // For `orvo --config dir lod`, `--config` takes a value, so `dir` is skipped and `lod` is
    // returned as the unknown verb.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("-", 0) != 0) {
            const bool known = std::any_of(verbs.begin(), verbs.end(), [&](const CLI::App *v) { return v->check_name(word); });
            return known ? std::string() : word;
        }
        const CLI::Option *option = app.get_option_no_throw(word.substr(0, word.find('=')));
        // Flags have type size 0 and take no value, and in `--config=dir` the value is part of the
        // word, so neither skips the next word.
        if (option && option->get_type_size() != 0 && word.find('=') == std::string::npos)
            ++i;   // the option's value
    }
    return {};
}

} // namespace

CliEnvironment CliEnvironment::fromProcess()
{
    const char *modulePath = std::getenv("ORVO_MODULE_PATH");
    // getenv gives null for an unset variable, and a string must not be built from null, so unset
    // becomes empty.
    return {ModuleSearch::pluginDirOf(ModuleSearch::currentExecutable()), modulePath ? modulePath : ""};
}

int runCli(int argc, const char *const *argv, const CliEnvironment &env, std::ostream &out, std::ostream &err)
{
    CLI::App app{"Stand-in Orvo host: loads modules and offers them the host's services.\n"
                 "Modules are found in the plugins folder next to orvo, in the folders of\n"
                 "ORVO_MODULE_PATH (separated by ':') and through --module.",
                 "orvo"};
    app.require_subcommand(1);
    app.fallthrough();   // global options may also follow the verb

    // The options below and the verbs' callbacks refer to this session, so it has to exist before
    // the parse and outlive it.
    CliSession session(env, out, err);
    app.add_option("--module", session.options.modules, "Load this module library as well")
        ->type_name("LIB")
        ->allow_extra_args(false);
    app.add_option("--set", session.options.userValues,
                   "Set a user value; TYPE is integer, float or string (by default what VALUE reads as)")
        ->type_name("NAME[:TYPE]=VALUE")
        ->allow_extra_args(false);
    app.add_flag("--log", session.options.printLog, "Print the event log when done");
    app.add_flag("--verbose", session.options.verbose, "Also show the loaders' status lines after a load");
    app.set_version_flag("--version", std::string("orvo ") + ORVO_VERSION);
    app.add_option("--config", session.options.configDir,
                   "Keep settings in this folder (by default $XDG_CONFIG_HOME/orvo or ~/.config/orvo)")
        ->type_name("DIR")
        ->allow_extra_args(false);

    addModulesVerb(app, session);
    addCmdVerb(app, session);
    addSceneVerbs(app, session);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // Tried first so that a mistyped verb is named together with the valid ones, instead of
        // getting CLI11's general message.
        if (const std::string verb = unknownVerb(app, argc, argv); !verb.empty()) {
            err << "orvo: unknown verb '" << verb << "'; the verbs are " << verbNames(app) << '\n';
            return 2;
        }
        // Help and the version answer 0; every other parse error is a bad command line.
        return app.exit(e, out, err) == 0 ? 0 : 2;
    } catch (const UserValueError &e) {
        err << "orvo: " << e.what() << '\n';
        return 2;
    } catch (const std::exception &e) {
        err << "orvo: " << e.what() << '\n';
        return 1;
    }
    // May raise a status of 0 to 1 when the configuration cannot be saved, so the status is read
    // after it.
    session.finish();
    return session.status;
}

} // namespace orvo
