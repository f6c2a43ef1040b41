#include <orvo/config_store.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Writes the whole text and flushes it to the disk; false with errno set on failure.
bool writeDurably(const fs::path &file, const std::string &text)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    const bool synced = ::fsync(fd) == 0;
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced)
        errno = saved;
    return synced && closed;
}

} // namespace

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

void ConfigStore::loadLocked()
{
    if (loaded_)
        return;
    loaded_ = true;
    if (directory_.empty())
        return;
    const fs::path path = directory_ / kFileName;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;   // a first run: nothing stored yet
    nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        document_ = std::move(parsed);
        return;
    }
    setAside_ = true;
    warning_ = "configuration file \"" + path.string() + "\" is not a valid configuration; default settings are " +
               "used and the file will be kept as \"" + path.string() + ".bad\"";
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
    nlohmann::json *node = &document_;
    for (const std::string *name : {&path.configuration, &path.entry}) {
        nlohmann::json &next = (*node)[*name];
        if (!next.is_object())
            next = nlohmann::json::object();
        node = &next;
    }
    (*node)[path.element] = nlohmann::json::object();
    dirty_ = true;
}

bool ConfigStore::hasElement(const ConfigElementPath &path)
{
    std::lock_guard lock(mutex_);
    return elementLocked(path) != nullptr;
}

void ConfigStore::setValue(const ConfigElementPath &path, const std::string &name, nlohmann::json value)
{
    std::lock_guard lock(mutex_);
    nlohmann::json *element = elementLocked(path);
    if (!element)
        return;
    (*element)[name] = std::move(value);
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

ConfigStore::Snapshot ConfigStore::snapshot()
{
    std::lock_guard lock(mutex_);
    loadLocked();
    return {document_, dirty_};
}

void ConfigStore::restore(Snapshot snapshot)
{
    std::lock_guard lock(mutex_);
    document_ = std::move(snapshot.document);
    dirty_ = snapshot.dirty;
}

bool ConfigStore::save(std::string &problem)
{
    std::lock_guard lock(mutex_);
    if (!dirty_ || directory_.empty())
        return true;
    const fs::path path = directory_ / kFileName;
    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (ec) {
        problem = "cannot create the configuration folder \"" + directory_.string() + "\": " + ec.message();
        return false;
    }
    if (setAside_) {
        fs::path bad = path;
        bad += ".bad";
        fs::rename(path, bad, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            problem = "cannot set \"" + path.string() + "\" aside: " + ec.message();
            return false;
        }
        setAside_ = false;
    }
    // A crash or a full disk leaves the old file whole: write beside it, then rename over it.
    fs::path temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid());
    if (!writeDurably(temporary, document_.dump(2) + "\n")) {
        problem = "cannot write \"" + temporary.string() + "\": " + std::strerror(errno);
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        problem = "cannot replace \"" + path.string() + "\": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    dirty_ = false;
    return true;
}

} // namespace orvo
