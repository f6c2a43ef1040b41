// What `orvo load` and `orvo dump` tell about the load beside the scene: the loaders' status
// lines ("io-status", with --verbose), then every warning and error of the event log and their
// count.
#include "cli/cli_session.hpp"

#include <algorithm>
#include <ostream>

namespace orvo {
namespace {

// An entry's text with its nested lines after it, on one line.
std::string withChildren(const LogEntry &entry)
{
    std::string text = entry.text;
    for (const auto &child : entry.children)
        text += ": " + withChildren(*child);
    return text;
}

const char *plural(std::size_t count, const char *one, const char *many)
{
    return count == 1 ? one : many;
}

} // namespace

LoadEvents collectLoadEvents(CliSession &session)
{
    Host &host = session.host();
    // A warning the module also showed to the user is its own summary of the others.
    const std::vector<ShownMessage> shown = host.services().shown.all();
    const auto wasShown = [&](const std::string &text) {
        return std::any_of(shown.begin(), shown.end(), [&](const ShownMessage &m) { return m.text == text; });
    };
    LoadEvents events;
    for (const auto &entry : host.log().entries(LogStore::kEventSubsystem)) {
        const bool error = ZR_FAILED(entry->kind);
        if (!error && entry->kind != ZR_LOG_WARNING)
            continue;
        const bool counted = error || !wasShown(entry->text);
        events.entries.push_back({std::string(LogStore::kindName(entry->kind)), withChildren(*entry), counted});
        if (counted)
            ++(error ? events.errors : events.warnings);
    }
    return events;
}

void printLoadReport(CliSession &session, bool verbose)
{
    if (verbose)
        session.host().log().visit(LogStore::kStatusSubsystem, [&](int depth, ZrResult, std::string_view text) {
            session.out << std::string(static_cast<std::size_t>(depth + 1) * 2, ' ') << text << '\n';
        });
    const LoadEvents events = collectLoadEvents(session);
    for (const auto &event : events.entries)
        session.out << "  " << event.kind << ": " << event.text << '\n';
    session.out << "  " << events.warnings << plural(events.warnings, " warning, ", " warnings, ") << events.errors
                << plural(events.errors, " error\n", " errors\n");
}

nlohmann::ordered_json loadEventsJson(CliSession &session)
{
    const LoadEvents events = collectLoadEvents(session);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &event : events.entries)
        list.push_back({{"kind", event.kind}, {"text", event.text}, {"counted", event.counted}});
    return {{"entries", std::move(list)}, {"warnings", events.warnings}, {"errors", events.errors}};
}

} // namespace orvo
