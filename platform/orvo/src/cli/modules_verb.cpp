/*
 * Lists the servers of each loaded module, with the name and GUID of their first interface. The
 * verb's callback loads the modules through the session, then prints every module that did load,
 * even when others failed; a failure only turns the status to 1.
 */
#include "cli/cli_session.hpp"

#include <orvo/guid_text.hpp>
#include <orvo/interface_names.hpp>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

namespace orvo {
namespace {

void printModule(std::ostream &out, const LoadedModule &module)
{
    out << module.file().string() << '\n';
    if (module.servers().empty()) {
        out << "  (no servers)\n";
        return;
    }
    // The longest name sets the column: with `mesh` and `mesh.bevel` the width is 10, so `mesh` is
    // followed by 8 blanks and `mesh.bevel` by 2.
    std::size_t width = 0;
    for (const auto &server : module.servers())
        width = std::max(width, server.name.size());
    for (const auto &server : module.servers()) {
        out << "  " << server.name << std::string(width - server.name.size() + 2, ' ');
        if (!server.firstInterface) {
            out << "(no interface)\n";
            continue;
        }
        const std::string_view name = interfaceName(*server.firstInterface);
        // An interface without a known name still shows its GUID, so it can be identified.
        out << (name.empty() ? "(unknown interface)" : name) << " {" << formatGuid(*server.firstInterface) << "}\n";
    }
}

} // namespace

void addModulesVerb(CLI::App &app, CliSession &session)
{
    auto libraries = std::make_shared<std::vector<std::string>>();
    CLI::App *verb = app.add_subcommand("modules", "List each module's servers with their first interfaces");
    verb->add_option("LIB", *libraries, "List only these libraries (and the --module ones)");
    verb->callback([&session, libraries] {
        const bool allLoaded = session.loadModules(*libraries);
        // Said only when no library failed; otherwise the error lines already explain the empty
        // list.
        if (allLoaded && session.host().modules().empty())
            session.out << "no modules found\n";
        for (const auto &module : session.host().modules())
            printModule(session.out, *module);
        session.status = allLoaded ? 0 : 1;
    });
}

} // namespace orvo
