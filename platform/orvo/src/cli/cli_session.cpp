/*
 * Holds what the verbs share while one runs: it makes the host on first use, loads modules into it
 * and closes the session. A verb's first call of host() or loadModules() fixes the configuration
 * folder and user values, so the options must be parsed by then. finish() works only on a host
 * that was made and never makes one itself.
 */
#include "cli/cli_session.hpp"

#include <orvo/module_library.hpp>
#include <orvo/module_search.hpp>
#include <orvo/user_values.hpp>

#include <unistd.h>

#include <iostream>

namespace orvo {

CliSession::CliSession(const CliEnvironment &env, std::ostream &out, std::ostream &err)
    : out(out), err(err), env_(env)
{
}

CliSession::~CliSession() = default;

Host &CliSession::host()
{
    if (!host_) {
        auto host = std::make_unique<Host>();
        if (!options.configDir.empty())
            host->services().config.setDirectory(options.configDir);
        for (const auto &assignment : options.userValues)
            host->userValues().assign(assignment);
        // Kept only once every assignment was accepted: when one throws, host_ stays null and no
        // half-configured host is left behind.
        host_ = std::move(host);
    }
    return *host_;
}

bool CliSession::loadModules(const std::vector<std::string> &libraries)
{
    ModuleSearch search = libraries.empty() ? ModuleSearch::standard(env_.pluginDir, env_.modulePath.c_str())
                                            : ModuleSearch();
    for (const auto &named : libraries)
        search.addLibrary(named);
    // The --module libraries are added in both cases, after the named or standard ones.
    for (const auto &named : options.modules)
        search.addLibrary(named);

    bool allLoaded = true;
    Host &h = host();
    for (const auto &file : search.libraries()) {
        try {
            // Only a ModuleLoadError is handled per library, so one bad library does not keep the
            // rest from loading.
            h.load(file);
        } catch (const ModuleLoadError &e) {
            err << "orvo: " << e.what() << '\n';
            allLoaded = false;
        }
    }
    return allLoaded;
}

bool CliSession::interactive() const
{
    // The address is compared first because a caller may pass another stream while the process's
    // own stderr is a terminal.
    return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

void CliSession::finish()
{
    std::string problem;
    if (host_ && !host_->services().config.save(problem)) {
        err << "orvo: " << problem << '\n';
        // A status the verb already set is kept; only 0 becomes 1.
        status = status ? status : 1;
    }
    if (options.printLog && host_)
        host_->log().print(err);
}

} // namespace orvo
