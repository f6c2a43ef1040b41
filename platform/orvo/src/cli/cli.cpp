#include <orvo/cli.hpp>

#include "cli/cli_session.hpp"

#include <orvo/module_search.hpp>
#include <orvo/user_values.hpp>

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace orvo {

CliEnvironment CliEnvironment::fromProcess()
{
    const char *modulePath = std::getenv("ORVO_MODULE_PATH");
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

    CliSession session(env, out, err);
    app.add_option("--module", session.options.modules, "Load this module library as well")
        ->type_name("LIB")
        ->allow_extra_args(false);
    app.add_option("--set", session.options.userValues,
                   "Set a user value; TYPE is integer, float or string (by default what VALUE reads as)")
        ->type_name("NAME[:TYPE]=VALUE")
        ->allow_extra_args(false);
    app.add_flag("--log", session.options.printLog, "Print the event log when done");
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
        // Help answers 0; every other parse error is a bad command line.
        return app.exit(e, out, err) == 0 ? 0 : 2;
    } catch (const UserValueError &e) {
        err << "orvo: " << e.what() << '\n';
        return 2;
    } catch (const std::exception &e) {
        err << "orvo: " << e.what() << '\n';
        return 1;
    }
    session.finish();
    return session.status;
}

} // namespace orvo
