/*
 * Keeps settings as one JSON document in memory, addressed by configuration, entry, element and
 * value name, and saves them to a file other processes may share. The file is loaded once, on
 * first use, so the directory must be set before that. Each accepted edit goes into document_,
 * which answers reads, and into changes_, the log save() replays over a fresh read of the file.
 * mutex_ guards this state between threads, a lock file orders saves between processes, and
 * methods ending in Locked expect the caller to hold mutex_.
 */
#include <orvo/config_store.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvo {
namespace {

namespace fs = std::filesystem;

// An open descriptor, closed on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    // Closes now, for callers that need close's own result; false with errno set on failure.
    bool close()
    {
        // The descriptor is given up before the close, so the destructor does not close the same
        // number again, when it might already belong to another file.
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes the whole text and flushes it to the disk; false with errno set on failure.
bool writeDurably(const fs::path &file, const std::string &text)
{
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return false;
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The data must be on disk before save() renames the file into place, or a crash could leave
    // the final name on incomplete content.
    if (::fsync(fd.get()) != 0)
        return false;
    return fd.close();
}

// The whole file, or empty with errno set: ENOENT when it does not exist.
std::optional<std::string> readWhole(const fs::path &file)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

struct TooDeep {};

// The JSON object, or empty when the text is not one or nests deeper than the limit.
std::optional<nlohmann::json> parseConfiguration(const std::string &text, int maxDepth)
{
    try {
        // The last argument turns parse exceptions off, so bad JSON comes back as a discarded
        // value. The depth limit throws its own type because a callback returning false would only
        // drop that part and let a shortened document through.
        nlohmann::json parsed = nlohmann::json::parse(
            text,
            [maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json &) {
                if (depth > maxDepth)
                    throw TooDeep{};
                return true;
            },
            false);
        if (!parsed.is_discarded() && parsed.is_object())
            return parsed;
    } catch (const TooDeep &) {
    }
    return std::nullopt;
}

// Follows symbolic links to the file they end at (which need not exist yet); a loop is left
// for the read to report.
fs::path followLinks(fs::path path, std::error_code &ec)
{
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(path, ec))) {
            if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
                ec.clear();
            return path;
        }
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            return path;
        // A relative target counts from the folder of the link: /a/conf pointing to ../b/conf
        // gives /a/../b/conf. After 40 links the search gives up with an error.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return path;
}

// Renames without replacing; false with errno set (EEXIST when `to` exists).
bool renameNoReplace(const fs::path &from, const fs::path &to)
{
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Holds an exclusive lock on a file beside the configuration while it is read and replaced.
class FileLock {
public:
    // flock() waits until other holders let go and is retried when a signal interrupts it. The
    // lock ends when fd_ is closed, so the object must live as long as the work it protects.
    explicit FileLock(const fs::path &file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        while (fd_.get() >= 0 && ::flock(fd_.get(), LOCK_EX) != 0)
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        if (fd_.get() < 0)
            error_ = errno;
    }
    // 0, or the errno of the failure.
    int error() const { return error_; }

private:
    FileDescriptor fd_;
    int error_ = 0;
};

} // namespace

// What reading the file found.
struct ConfigStore::Read {
    std::optional<nlohmann::json> document;   // empty when missing, unreadable or no configuration
    std::optional<std::string> error;         // exists but cannot be read
    bool invalid = false;                     // read, but no configuration
};

// An empty result means no place is known: loading and saving then do nothing and settings stay in
// memory. With XDG "conf" and home "/h", the relative path is passed over and the answer is
// "/h/.config/orvo".
fs::path ConfigStore::standardDirectory(const char *xdgConfigHome, const char *home)
{
    // Relative XDG paths are to be ignored.
    if (xdgConfigHome && *xdgConfigHome && fs::path(xdgConfigHome).is_absolute())
        return fs::path(xdgConfigHome) / "orvo";
    if (home && *home)
        return fs::path(home) / ".config" / "orvo";
    return {};
}

ConfigStore::ConfigStore() : directory_(standardDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))) {}

void ConfigStore::setDirectory(fs::path directory)
{
    std::lock_guard lock(mutex_);
    // After the first load the directory is fixed and a later call is ignored without notice, so
    // the file read and the file saved belong together.
    if (!loaded_)
        directory_ = std::move(directory);
}

fs::path ConfigStore::directory() const
{
    std::lock_guard lock(mutex_);
    return directory_;
}

fs::path ConfigStore::file() const
{
    std::lock_guard lock(mutex_);
    return directory_.empty() ? fs::path() : directory_ / kFileName;
}

fs::path ConfigStore::targetLocked() const
{
    std::error_code ec;
    const fs::path target = followLinks(directory_ / kFileName, ec);
    return ec ? directory_ / kFileName : target;
}

ConfigStore::Read ConfigStore::readLocked(const fs::path &target) const
{
    Read read;
    const std::optional<std::string> text = readWhole(target);
    if (!text) {
        if (errno != ENOENT && errno != ENOTDIR)
            read.error = "cannot read the configuration file \"" + target.string() + "\": " + std::strerror(errno);
        return read;   // without one, a first run: nothing stored yet
    }
    read.document = parseConfiguration(*text, kMaxDepth);
    read.invalid = !read.document;
    return read;
}

void ConfigStore::loadLocked()
{
    if (loaded_)
        return;
    // Set before the read, so a failed one is not retried: readError_ then stays and makes save()
    // refuse, which keeps the unreadable file from being overwritten.
    loaded_ = true;
    if (directory_.empty())
        return;
    const fs::path target = targetLocked();
    Read read = readLocked(target);
    if (read.error) {
        readError_ = *read.error + "; settings are not saved";
        return;
    }
    if (read.document) {
        document_ = std::move(*read.document);
        return;
    }
    if (!read.invalid)
        return;
    // Loading only notes that the file is to be moved; save() does the moving, so a process that
    // just reads leaves it in place.
    setAside_ = true;
    warning_ = "configuration file \"" + target.string() + "\" is not a valid configuration (bad JSON, or nested " +
               "deeper than " + std::to_string(kMaxDepth) + " levels); default settings are used and the file will " +
               "be kept as \"" + target.string() + ".bad\"";
}

// Walks the three levels and makes each an object where it is missing or of another type. A change
// without a name is a reset and empties the element. Setting x to 1 under A, B, C in {"A":{"B":5}}
// gives {"A":{"B":{"C":{"x":1}}}}: the 5 gives way.
void ConfigStore::apply(nlohmann::json &document, const Change &change)
{
    nlohmann::json *node = &document;
    for (const std::string *name : {&change.path.configuration, &change.path.entry, &change.path.element}) {
        nlohmann::json &next = (*node)[*name];
        // The level is recognised by address, not by text, so a configuration or entry that shares
        // the element's name is not emptied by a reset.
        if (!next.is_object() || (!change.name && name == &change.path.element))
            next = nlohmann::json::object();
        node = &next;
    }
    if (change.name)
        (*node)[*change.name] = change.value;
}

nlohmann::json *ConfigStore::elementLocked(const ConfigElementPath &path)
{
    loadLocked();
    // Anything of the wrong shape inside a readable file counts as not stored.
    nlohmann::json *node = &document_;
    for (const std::string *name : {&path.configuration, &path.entry, &path.element}) {
        auto found = node->find(*name);
        if (found == node->end() || !found->is_object())
            return nullptr;
        node = &*found;
    }
    return node;
}

void ConfigStore::resetElement(const ConfigElementPath &path)
{
    std::lock_guard lock(mutex_);
    loadLocked();
    changes_.push_back({path, std::nullopt, {}});
    apply(document_, changes_.back());
    dirty_ = true;
}

bool ConfigStore::hasElement(const ConfigElementPath &path)
{
    std::lock_guard lock(mutex_);
    return elementLocked(path) != nullptr;
}

// Needs an element that exists, from the file or from resetElement(); otherwise the value is
// dropped and nothing is marked for saving.
void ConfigStore::setValue(const ConfigElementPath &path, const std::string &name, nlohmann::json value)
{
    std::lock_guard lock(mutex_);
    nlohmann::json *element = elementLocked(path);
    if (!element)
        return;
    (*element)[name] = value;
    changes_.push_back({path, name, std::move(value)});
    dirty_ = true;
}

std::optional<nlohmann::json> ConfigStore::value(const ConfigElementPath &path, const std::string &name)
{
    std::lock_guard lock(mutex_);
    const nlohmann::json *element = elementLocked(path);
    if (!element)
        return std::nullopt;
    auto found = element->find(name);
    if (found == element->end())
        return std::nullopt;
    return *found;
}

std::optional<std::string> ConfigStore::takeWarning()
{
    std::lock_guard lock(mutex_);
    loadLocked();
    return std::exchange(warning_, std::nullopt);
}

std::optional<std::string> ConfigStore::readError()
{
    std::lock_guard lock(mutex_);
    loadLocked();
    return readError_;
}

bool ConfigStore::setAsideLocked(const fs::path &target, std::string &problem) const
{
    // Tries ".bad", ".bad.2", ".bad.3" and so on up to 10000, so files kept earlier are not
    // replaced. A target that is already gone counts as done.
    for (int number = 1;; ++number) {
        fs::path bad = target;
        bad += number == 1 ? std::string(".bad") : ".bad." + std::to_string(number);
        if (renameNoReplace(target, bad) || errno == ENOENT)
            return true;
        if (errno != EEXIST || number == 10000) {
            problem = "cannot set \"" + target.string() + "\" aside: " + std::strerror(errno);
            return false;
        }
    }
}

ConfigStore::Snapshot ConfigStore::snapshot()
{
    std::lock_guard lock(mutex_);
    loadLocked();
    // Document, flag and log are taken together because save() writes from the log: bringing back
    // the document alone would still save the undone edits.
    return {document_, dirty_, changes_};
}

void ConfigStore::restore(Snapshot snapshot)
{
    std::lock_guard lock(mutex_);
    document_ = std::move(snapshot.document);
    dirty_ = snapshot.dirty;
    changes_ = std::move(snapshot.changes);
}

bool ConfigStore::save(std::string &problem)
{
    std::lock_guard lock(mutex_);
    if (!dirty_ || directory_.empty())
        return true;
    if (readError_) {
        problem = *readError_;
        return false;
    }
    const fs::path target = targetLocked();
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        problem = "cannot create the configuration folder \"" + target.parent_path().string() + "\": " + ec.message();
        return false;
    }
    fs::path lockFile = target;
    lockFile += ".lock";
    // Held to the end of save(), so no other process that takes this lock can save between the
    // read and the rename. It is a separate file because the rename puts a new file under the
    // target's name, which a lock on the old one would not cover.
    const FileLock fileLock(lockFile);
    if (fileLock.error()) {
        problem = "cannot lock \"" + lockFile.string() + "\": " + std::strerror(fileLock.error());
        return false;
    }
    // Another process may have saved since this one read: its values stay, ours go on top.
    Read current = readLocked(target);
    if (current.error) {
        problem = *current.error;
        return false;
    }
    if ((setAside_ || current.invalid) && !setAsideLocked(target, problem))
        return false;
    setAside_ = false;
    nlohmann::json merged = current.document ? std::move(*current.document) : nlohmann::json::object();
    // If the file now holds x=1 and y=2 and the log sets y=3, the result is x=1 and y=3. A logged
    // reset empties the element first, so only values logged after it remain there.
    for (const Change &change : changes_)
        apply(merged, change);

    // A crash or a full disk leaves the old file whole: write beside it, then rename over it.
    fs::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid());
    if (!writeDurably(temporary, merged.dump(2) + "\n")) {
        problem = "cannot write \"" + temporary.string() + "\": " + std::strerror(errno);
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        problem = "cannot replace \"" + target.string() + "\": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    // A failure before this point leaves dirty_ and changes_ as they were, so a later save() tries
    // again. From here the log starts empty, and document_ also holds what other processes saved.
    document_ = std::move(merged);
    changes_.clear();
    dirty_ = false;
    return true;
}

} // namespace orvo
