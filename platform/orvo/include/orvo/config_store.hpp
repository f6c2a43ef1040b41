// The host's persistent configuration: values modules declare through the configuration
// service, kept in one JSON file between runs.
//
//   orvo::ConfigStore store;                          // the standard folder (see below)
//   store.setDirectory("/tmp/run1");                  // or --config DIR
//   store.setValue({"fbx2013Loader", "fbx2013LoadOptions", "LoadOptions"}, "loadGeometry", 1);
//   std::string problem;
//   if (!store.save(problem)) std::cerr << problem;   // written atomically, only when changed
//
// The file is "config.json" in $XDG_CONFIG_HOME/orvo, else ~/.config/orvo; it is read on
// first use. A symbolic link is followed: the file written is the link's target. A file that is
// not a configuration (bad JSON, nested too deep) is set aside as "config.json.bad" (then
// ".bad.2", ".bad.3"... so none is lost) when the store is next saved, and the store starts
// empty; takeWarning() tells why once. A file that exists but cannot be read (no permission,
// a folder) is an error: readError() names the file and the reason, and save() refuses to
// write over it.
// Saving takes an exclusive lock ("config.json.lock" beside the file), reads the file again
// and replays this run's changes on it, so two processes changing different values keep both.
// Values are numbers: configuration, entry and element names only select them.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

// Where one element of an entry of a configuration lives.
struct ConfigElementPath {
    std::string configuration;
    std::string entry;
    std::string element;
};

class ConfigStore {
public:
    static constexpr const char *kFileName = "config.json";

    // The standard folder from these environment values: an absolute XDG_CONFIG_HOME, else
    // HOME/.config, each with "orvo" appended; empty when neither gives one.
    static std::filesystem::path standardDirectory(const char *xdgConfigHome, const char *home);

    ConfigStore();

    // Changes the folder; takes effect only before the first read.
    void setDirectory(std::filesystem::path directory);
    std::filesystem::path directory() const;
    // The file, or empty when there is no folder (values then last for this run only).
    std::filesystem::path file() const;

    // Starts the element anew (its stored values are dropped).
    void resetElement(const ConfigElementPath &path);
    bool hasElement(const ConfigElementPath &path);
    void setValue(const ConfigElementPath &path, const std::string &name, nlohmann::json value);
    std::optional<nlohmann::json> value(const ConfigElementPath &path, const std::string &name);

    // Why the file was set aside; answered once, then empty.
    std::optional<std::string> takeWarning();
    // Why a file that exists could not be read at all; empty when it could.
    std::optional<std::string> readError();

    // One change of this run, replayed on the file as it is when saving.
    struct Change {
        ConfigElementPath path;
        std::optional<std::string> name;   // empty: the element is started anew
        nlohmann::json value;
    };

    // What the store holds now, put back by restore() after work whose changes must not last
    // (a command run only to answer a query).
    struct Snapshot {
        nlohmann::json document;
        bool dirty;
        std::vector<Change> changes;
    };
    Snapshot snapshot();
    void restore(Snapshot snapshot);

    // Writes the file when something changed: a temporary file beside it, then a rename.
    // False with the reason when that fails.
    bool save(std::string &problem);

    // Deeper JSON is refused on read: writing it back would recurse that deep.
    static constexpr int kMaxDepth = 64;

private:
    struct Read;

    void loadLocked();
    std::filesystem::path targetLocked() const;
    Read readLocked(const std::filesystem::path &target) const;
    nlohmann::json *elementLocked(const ConfigElementPath &path);
    bool setAsideLocked(const std::filesystem::path &target, std::string &problem) const;
    static void apply(nlohmann::json &document, const Change &change);

    mutable std::mutex mutex_;
    std::filesystem::path directory_;
    nlohmann::json document_ = nlohmann::json::object();
    bool loaded_ = false;
    bool dirty_ = false;
    bool setAside_ = false;   // the file on disk is no configuration: keep it before replacing it
    std::vector<Change> changes_;
    std::optional<std::string> warning_;
    std::optional<std::string> readError_;
};

} // namespace orvo
