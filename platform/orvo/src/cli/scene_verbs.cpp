// The verbs over scenes: load (with a summary), dump (text or JSON) and save.
#include "cli/cli_session.hpp"

#include <orvo/host_scene.hpp>
#include <orvo/log_store.hpp>
#include <orvo/selection_store.hpp>
#include <orvo/progress_monitor.hpp>
#include <orvo/scene/scene_dump.hpp>
#include <orvo/scene_io.hpp>
#include <orvo/scene_runtime.hpp>

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
#include <vector>

namespace orvo {
namespace {

// A monitor that draws on the error stream only when the output is a terminal, released with
// its holder.
struct MonitorHolder {
    // Owned by this holder: made in the constructor, released in the destructor.
    ProgressMonitor *monitor;
    MonitorHolder(CliSession &session, const char *label)
        : monitor(ProgressMonitor::create(label, session.interactive() ? &session.err : nullptr))
    {
    }
    ~MonitorHolder()
    {
        // Finishing comes before the release, after which the pointer must not be used. Being in
        // the destructor, both also happen when a load or save throws.
        monitor->finish();
        monitor->release();
    }
    // A copy would release the same monitor a second time.
    MonitorHolder(const MonitorHolder &) = delete;
    MonitorHolder &operator=(const MonitorHolder &) = delete;
};

// Loads the modules, then the file; false (with the message written) when the load failed.
bool loadInto(CliSession &session, HostScene &scene, const std::string &file, const std::string &loader,
              std::string *usedLoader)
{
    // A library that fails does not stop the file from being loaded, but the status becomes 1
    // below even if the load itself succeeds.
    const bool allModules = session.loadModules();
    try {
        // Lives inside the try block, so on an exception the monitor is finished before the
        // handler writes its message.
        MonitorHolder progress(session, "loading");
        std::string name = loadScene(session.host(), scene, file, {loader, progress.monitor->interface()});
        // Callers that do not need the loader's name pass null.
        if (usedLoader)
            *usedLoader = std::move(name);
    } catch (const SceneIoError &e) {
        session.err << "orvo: " << e.what() << '\n';
        session.status = 1;
        return false;
    }
    session.status = allModules ? 0 : 1;
    return true;
}

// Writes the loader, the item count by type and, if there are meshes, their totals. Three items
// could give `3 items: 1 camera, 2 mesh`.
void printSummary(std::ostream &out, const scene::Scene &scene, const std::string &file, const std::string &loader)
{
    out << file << ": loaded by " << loader << '\n';
    // Counted by type code, then named: a big scene's items cost no text compare each.
    std::vector<std::size_t> byCode;
    std::size_t meshes = 0, points = 0, polygons = 0;
    const scene::TypeCode meshType = scene.types().lookup("mesh");
    const std::vector<scene::TypeCode> &codes = scene.itemTypes();
    // The two lists run in parallel: entry i of the codes is the type of item i.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const scene::TypeCode code = codes[i];
        // The code is used as an index, so the vector grows to fit it: code 7 on an empty vector
        // makes 8 slots, the new ones zero.
        if (code >= byCode.size())
            byCode.resize(code + 1);
        ++byCode[code];
        const scene::Item *item = scene.items()[i].get();
        std::uint32_t channel = 0;
        // The cheap type test comes first, so the channel is looked up by name only for items
        // whose type derives from mesh.
        if (!scene.types().derives(code, meshType) || !item->findChannel("mesh", channel))
            continue;
        // Gives null when the slot is empty or holds another kind of object; such an item still
        // counts under its type but adds nothing to the mesh totals.
        if (const auto *mesh = dynamic_cast<const scene::Mesh *>(item->slot(channel).object.get())) {
            ++meshes;
            points += mesh->pointCount();
            polygons += mesh->polygonCount();
        }
    }
    std::map<std::string, std::size_t> byType;
    // The map puts the types in name order, and codes that share a name are added together. Codes
    // no item uses are left out.
    for (scene::TypeCode code = 0; code < byCode.size(); ++code)
        if (byCode[code])
            byType[scene.types().type(code)->name] += byCode[code];
    out << "  " << scene.items().size() << " items";
    // The first type follows a colon and the others a comma, so a scene without items ends cleanly
    // after `0 items`.
    const char *separator = ": ";
    for (const auto &[type, count] : byType) {
        out << separator << count << ' ' << type;
        separator = ", ";
    }
    out << '\n';
    if (meshes)
        out << "  " << meshes << (meshes == 1 ? " mesh, " : " meshes, ") << points << " points, " << polygons
            << " polygons\n";
}

void addLoadVerb(CLI::App &app, CliSession &session)
{
    struct Args {
        std::string file, loader;
    };
    // Kept alive by the callback's copy, since the parser fills it after this function has
    // returned.
    auto args = std::make_shared<Args>();
    CLI::App *verb = app.add_subcommand("load", "Load a file through the loaders and summarise the scene");
    verb->add_option("FILE", args->file, "The file to load")->required();
    verb->add_option("--loader", args->loader, "Offer the file to this loader only")->type_name("NAME");
    verb->callback([&session, args] {
        HostScene scene;
        std::string loader;
        if (loadInto(session, scene, args->file, args->loader, &loader))
            printSummary(session.out, scene.model(), args->file, loader);
        // Printed after a failed load too, when the logged warnings and errors are most needed;
        // the status was already set by loadInto.
        printLoadReport(session, session.options.verbose);
    });
}

void addDumpVerb(CLI::App &app, CliSession &session)
{
    struct Args {
        std::string file, loader;
        bool json = false;
    };
    auto args = std::make_shared<Args>();
    CLI::App *verb = app.add_subcommand("dump", "Load a file and write the whole scene");
    verb->add_option("FILE", args->file, "The file to load")->required();
    verb->add_flag("--json", args->json, "Write JSON instead of text");
    verb->add_option("--loader", args->loader, "Offer the file to this loader only")->type_name("NAME");
    verb->callback([&session, args] {
        HostScene scene;
        const bool loaded = loadInto(session, scene, args->file, args->loader, nullptr);
        // As text, a failed load leaves only the report; as JSON, a document is written in both
        // cases.
        if (!args->json) {
            if (loaded) {
                scene::writeDumpText(scene.model(), session.out);
                // What the modules' modifiers compute over the loaded scene.
                SceneRuntime runtime(session.host().services(), scene);
                // Must follow the load and come before writeEvaluated, which reads its values from
                // this runtime.
                runtime.itemsChanged();
                writeEvaluated(runtime, session.out);
            }
            printLoadReport(session, session.options.verbose);
            return;
        }
        // After a failed load the object starts empty and gets just `loaded`, as false, and
        // `events`, so a reader can test `loaded` before looking for scene data.
        nlohmann::ordered_json dump = loaded ? scene::dumpJson(scene.model()) : nlohmann::ordered_json::object();
        dump["loaded"] = loaded;
        dump["events"] = loadEventsJson(session);
        // Indents by 2 and keeps non-ASCII text as it is. The replace handler puts a replacement
        // character where a text is not valid UTF-8; the default handler would throw and no dump
        // would be written.
        session.out << dump.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    });
}

void addSaveVerb(CLI::App &app, CliSession &session)
{
    struct Args {
        std::string in, out, loader, saver;
        std::vector<std::string> selections;   // TYPE:NAME
    };
    auto args = std::make_shared<Args>();
    CLI::App *verb = app.add_subcommand("save", "Load a file and save the scene through a saver");
    verb->footer("--select picks what savers that export a selection write (fbx2013 with\n"
                 "sceneio.fbx.save.exportType 1 or 2): item:NAME, as many as wanted, in order.\n"
                 "Save options are user values, set with --set before the verb, for example\n"
                 "orvo --set sceneio.fbx.save.format=3 --set sceneio.fbx.save.exportToASCII=1 save in.fbx out.fbx");
    verb->add_option("IN", args->in, "The file to load")->required();
    verb->add_option("OUT", args->out, "The file to write")->required();
    verb->add_option("--loader", args->loader, "Offer IN to this loader only")->type_name("NAME");
    verb->add_option("--saver", args->saver, "Save with this saver (by default the one for OUT's extension)")
        ->type_name("NAME");
    // One text per --select, so that the IN and OUT words after it are not taken as selections.
    verb->add_option("--select", args->selections, "Select this before saving")
        ->type_name("TYPE:NAME")
        ->allow_extra_args(false);
    verb->callback([&session, args] {
        HostScene scene;
        // The message and the status are already set by loadInto, so nothing is left to do.
        if (!loadInto(session, scene, args->in, args->loader, nullptr))
            return;
        HostServices &services = session.host().services();
        services.selection.setScene(&scene);
        // Clears the store's pointer on every way out; declared after the scene, it is destroyed
        // before it.
        struct Unset {
            SelectionStore &store;
            ~Unset() { store.setScene(nullptr); }
        } unset{services.selection};
        try {
            // Applied in the order given, after the load, as the names refer to items of the
            // loaded scene.
            for (const auto &wanted : args->selections)
                applySelection(services, scene, wanted);
        } catch (const SelectionError &e) {
            session.err << "orvo: --select " << e.what() << '\n';
            session.status = 2;
            return;
        }
        // Marks where the save's own events begin: with 4 entries logged by the load, the handler
        // below starts at index 4 and does not repeat the load's errors.
        const std::size_t logged = session.host().log().entries(LogStore::kEventSubsystem).size();
        try {
            MonitorHolder progress(session, "saving");
            const std::string saver =
                saveScene(session.host(), scene, args->out, {args->saver, progress.monitor->interface()});
            // Ends the progress display before the result line is written. The holder's destructor
            // calls finish() again, so it has to tolerate a second call.
            progress.monitor->finish();
            // The status is left as loadInto set it, so a successful save still ends with 1 when a
            // module library failed to load.
            session.out << args->out << ": saved by " << saver << '\n';
        } catch (const SceneIoError &e) {
            // The saver's own errors say why before the host's line says what failed.
            const auto entries = session.host().log().entries(LogStore::kEventSubsystem);
            for (std::size_t i = logged; i < entries.size(); ++i)
                if (ZR_FAILED(entries[i]->kind))
                    session.err << "orvo: " << entries[i]->text << '\n';
            session.err << "orvo: " << e.what() << '\n';
            session.status = 1;
        }
    });
}

} // namespace

// The callbacks added here keep a reference to the session, so it has to outlive the parse that
// runs them.
void addSceneVerbs(CLI::App &app, CliSession &session)
{
    addLoadVerb(app, session);
    addDumpVerb(app, session);
    addSaveVerb(app, session);
}

} // namespace orvo
