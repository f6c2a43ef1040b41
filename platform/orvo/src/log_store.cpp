/*
 * Stores log entries as records joined by index and lists the top-level ones under named
 * subsystems. An entry is placed once, either in a subsystem by append or under another entry by
 * nest, which keeps the records a set of trees. Readers copy the trees or walk them in order.
 * Public methods take lock_; isAbove, copyOf and walk rely on the caller holding it.
 */
#include <orvo/log_store.hpp>

#include <ostream>

namespace orvo {

LogStore::LogStore()
    : LogStore({std::string(kStatusSubsystem), std::string(kEventSubsystem), std::string(kOutputSubsystem)})
{
}

LogStore::LogStore(const std::vector<std::string> &subsystems)
{
    // Indexing creates the empty list; a repeated name changes nothing. The append methods add no
    // subsystems later.
    for (const auto &name : subsystems)
        subsystems_[name];
}

bool LogStore::hasSubsystem(std::string_view name) const
{
    std::lock_guard hold(lock_);
    return subsystems_.find(name) != subsystems_.end();
}

void LogStore::writeLine(std::string_view text)
{
    // One newline goes, as print ends each entry with its own; "a\n\n" keeps one.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    append(kOutputSubsystem, ZR_LOG_INFO, text);
}

// Gives top-level output texts from index from on, without nested entries. A start past the end
// gives an empty list.
std::vector<std::string> LogStore::lines(std::size_t from) const
{
    std::vector<std::string> found;
    std::lock_guard hold(lock_);
    const auto it = subsystems_.find(kOutputSubsystem);
    if (it == subsystems_.end())
        return found;
    for (std::size_t i = from; i < it->second.size(); ++i)
        found.emplace_back(records_[it->second[i]].text());
    return found;
}

ZrResult LogStore::append(std::string_view subsystem, LogEntryId entry)
{
    std::lock_guard hold(lock_);
    auto it = subsystems_.find(subsystem);
    if (it == subsystems_.end())
        return ZR_E_NOTFOUND;
    // An entry placed twice would show up in two places, so a second placement is refused.
    if (!records_.has(entry) || records_[entry].placed())
        return ZR_E_INVALID;
    it->second.push_back(entry);
    records_[entry].parent = kTopLevelEntry;
    return ZR_OK;
}

ZrResult LogStore::append(std::string_view subsystem, ZrResult kind, std::string_view text)
{
    std::lock_guard hold(lock_);
    // The subsystem is looked up before the record is added, so an unknown name leaves no stray
    // entry.
    auto it = subsystems_.find(subsystem);
    if (it == subsystems_.end())
        return ZR_E_NOTFOUND;
    const LogEntryId entry = records_.add(kind, text);
    it->second.push_back(entry);
    records_[entry].parent = kTopLevelEntry;
    return ZR_OK;
}

ZrResult LogStore::nest(LogEntryId parent, LogEntryId child)
{
    std::lock_guard hold(lock_);
    if (!records_.has(parent) || !records_.has(child) || parent == child)
        return ZR_E_INVALID;
    LogRecord &above = records_[parent];
    LogRecord &below = records_[child];
    // A child not yet placed has no parent, so the only cycle is the parent's own ancestry,
    // and only a child with entries of its own can be in it: a fresh line needs no walk.
    if (below.placed() || (below.firstChild != kNoLogEntry && isAbove(child, parent)))
        return ZR_E_INVALID;
    below.parent = parent;
    // lastChild lets a child be added at the end without walking its siblings, so children keep
    // the order they were nested in.
    if (above.lastChild == kNoLogEntry)
        above.firstChild = child;
    else
        records_[above.lastChild].next = child;
    above.lastChild = child;
    return ZR_OK;
}

bool LogStore::isAbove(LogEntryId entry, LogEntryId below) const
{
    for (LogEntryId up = records_[below].parent; up != kNoLogEntry && up != kTopLevelEntry; up = records_[up].parent)
        if (up == entry)
            return true;
    return false;
}

// Copies the whole subtree, so the result stays as it is when the log changes later.
std::shared_ptr<const LogEntry> LogStore::copyOf(LogEntryId id) const
{
    const LogRecord &record = records_[id];
    auto entry = std::make_shared<LogEntry>();
    entry->kind = record.kind();
    entry->text = record.text();
    for (LogEntryId child = record.firstChild; child != kNoLogEntry; child = records_[child].next)
        entry->children.push_back(copyOf(child));
    return entry;
}

std::vector<std::shared_ptr<const LogEntry>> LogStore::entries(std::string_view subsystem) const
{
    std::vector<std::shared_ptr<const LogEntry>> found;
    std::lock_guard hold(lock_);
    auto it = subsystems_.find(subsystem);
    if (it == subsystems_.end())
        return found;
    found.reserve(it->second.size());
    for (const LogEntryId id : it->second)
        found.push_back(copyOf(id));
    return found;
}

// Visits a parent before its children. For A with children B and C, and D under B, the calls are A
// at depth 0, B at 1, D at 2 and C at 1.
void LogStore::walk(const std::vector<LogEntryId> &tops, const Visitor &visitor) const
{
    // Along the links rather than by recursion, so no nesting depth can exhaust the stack.
    for (const LogEntryId top : tops) {
        LogEntryId id = top;
        for (int depth = 0;;) {
            const LogRecord &record = records_[id];
            visitor(depth, record.kind(), record.text());
            if (record.firstChild != kNoLogEntry) {
                id = record.firstChild;
                ++depth;
                continue;
            }
            // With no child to enter, climbs until some entry has a next sibling. Stopping at top
            // keeps the walk inside this tree.
            while (id != top && records_[id].next == kNoLogEntry) {
                id = records_[id].parent;
                --depth;
            }
            if (id == top)
                break;
            id = records_[id].next;
        }
    }
}

void LogStore::visit(std::string_view subsystem, const Visitor &visitor) const
{
    // The visitor runs under lock_, so it must not call back into the store, and other threads
    // wait until it is done.
    std::lock_guard hold(lock_);
    if (const auto it = subsystems_.find(subsystem); it != subsystems_.end())
        walk(it->second, visitor);
}

void LogStore::print(std::ostream &out) const
{
    std::lock_guard hold(lock_);
    for (const auto &[name, entries] : subsystems_) {
        if (entries.empty())
            continue;
        out << '[' << name << "]\n";
        // Calls walk directly, since visit would take lock_ a second time.
        walk(entries, [&](int depth, ZrResult kind, std::string_view text) {
            // Two spaces per level plus two under the heading: depth 0 is indented by 2, depth 1
            // by 4.
            out << std::string(static_cast<std::size_t>(depth + 1) * 2, ' ') << kindName(kind) << ": " << text
                << '\n';
        });
    }
}

// Any failing code counts as an error, and a code that is neither failing nor ZR_LOG_WARNING
// counts as info.
std::string_view LogStore::kindName(ZrResult kind)
{
    if (ZR_FAILED(kind))
        return "error";
    return kind == ZR_LOG_WARNING ? "warning" : "info";
}

} // namespace orvo
