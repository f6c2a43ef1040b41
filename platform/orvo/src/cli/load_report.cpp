// What `orvo load` tells about the load beside the scene summary: the loaders' status lines
// ("io-status", with --verbose), then every warning and error of the event log and their count.
#include "cli/cli_session.hpp"

#include <ostream>

namespace orvo {
namespace {

void printStatusEntry(std::ostream &out, const LogEntry &entry, int depth)
{
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << entry.text << '\n';
    for (const auto &child : entry.children)
        printStatusEntry(out, *child, depth + 1);
}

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

void printLoadReport(CliSession &session, bool verbose)
{
    const LogStore &log = session.host().log();
    if (verbose)
        for (const auto &entry : log.entries(LogStore::kStatusSubsystem))
            printStatusEntry(session.out, *entry, 1);

    std::size_t warnings = 0, errors = 0;
    for (const auto &entry : log.entries(LogStore::kEventSubsystem)) {
        if (ZR_FAILED(entry->kind))
            ++errors;
        else if (entry->kind == ZR_LOG_WARNING)
            ++warnings;
        else
            continue;
        session.out << "  " << LogStore::kindName(entry->kind) << ": " << withChildren(*entry) << '\n';
    }
    session.out << "  " << warnings << plural(warnings, " warning, ", " warnings, ") << errors
                << plural(errors, " error\n", " errors\n");
}

} // namespace orvo
