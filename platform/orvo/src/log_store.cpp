#include <orvo/log_store.hpp>

#include <ostream>

namespace orvo {
namespace {

void printEntry(std::ostream &out, const LogEntry &entry, int depth)
{
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << LogStore::kindName(entry.kind)
        << ": " << entry.text << '\n';
    for (const auto &child : entry.children)
        printEntry(out, *child, depth + 1);
}

} // namespace

LogStore::LogStore()
    : LogStore({std::string(kStatusSubsystem), std::string(kEventSubsystem), std::string(kOutputSubsystem)})
{
}

LogStore::LogStore(const std::vector<std::string> &subsystems)
{
    for (const auto &name : subsystems)
        subsystems_[name];
}

bool LogStore::hasSubsystem(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    return subsystems_.find(name) != subsystems_.end();
}

void LogStore::writeLine(std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    append(kOutputSubsystem, newEntry(ZR_LOG_INFO, text));
}

std::vector<std::string> LogStore::lines(std::size_t from) const
{
    std::vector<std::string> found;
    std::lock_guard lock(mutex_);
    const auto it = subsystems_.find(kOutputSubsystem);
    if (it == subsystems_.end())
        return found;
    for (std::size_t i = from; i < it->second.size(); ++i)
        found.push_back(it->second[i]->text);
    return found;
}

std::shared_ptr<LogEntry> LogStore::newEntry(ZrResult kind, std::string_view text)
{
    auto entry = std::make_shared<LogEntry>();
    entry->kind = kind;
    entry->text = text;
    return entry;
}

ZrResult LogStore::append(std::string_view subsystem, const std::shared_ptr<LogEntry> &entry)
{
    if (!entry)
        return ZR_E_INVALID;
    std::lock_guard lock(mutex_);
    auto it = subsystems_.find(subsystem);
    if (it == subsystems_.end())
        return ZR_E_NOTFOUND;
    if (entry->placed)
        return ZR_E_INVALID;
    entry->placed = true;
    it->second.push_back(entry);
    return ZR_OK;
}

ZrResult LogStore::nest(const std::shared_ptr<LogEntry> &parent, const std::shared_ptr<LogEntry> &child)
{
    if (!parent || !child)
        return ZR_E_INVALID;
    std::lock_guard lock(mutex_);
    if (child->placed)
        return ZR_E_INVALID;
    // A child not yet placed has no parent, so the only cycle is the parent's own ancestry.
    for (auto up = parent; up; up = up->parent.lock())
        if (up == child)
            return ZR_E_INVALID;
    child->placed = true;
    child->parent = parent;
    parent->children.push_back(child);
    return ZR_OK;
}

std::vector<std::shared_ptr<const LogEntry>> LogStore::entries(std::string_view subsystem) const
{
    std::lock_guard lock(mutex_);
    auto it = subsystems_.find(subsystem);
    if (it == subsystems_.end())
        return {};
    return {it->second.begin(), it->second.end()};
}

void LogStore::print(std::ostream &out) const
{
    std::lock_guard lock(mutex_);
    for (const auto &[name, entries] : subsystems_) {
        if (entries.empty())
            continue;
        out << '[' << name << "]\n";
        for (const auto &entry : entries)
            printEntry(out, *entry, 1);
    }
}

std::string_view LogStore::kindName(ZrResult kind)
{
    if (ZR_FAILED(kind))
        return "error";
    return kind == ZR_LOG_WARNING ? "warning" : "info";
}

} // namespace orvo
