/*
 * Lists the module libraries to load: the .so files of the search folders, folder by folder, then
 * the libraries named one by one. standard() puts the plugin folder ahead of those in a
 * colon-separated path. libraries() reads the folders anew at each call and drops a file it
 * already took under another path.
 */
#include <orvo/module_search.hpp>

#include <algorithm>
#include <set>

namespace orvo {
namespace fs = std::filesystem;
namespace {

std::vector<fs::path> librariesIn(const fs::path &folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    // A folder that cannot be opened sets ec, so the loop does not start and the list stays empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".so" && it->is_regular_file(ec))
            found.push_back(it->path());
    // Directory order is unspecified; sorting makes the load order repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

fs::path identity(const fs::path &library)
{
    // Resolving symbolic links makes a link and its target count as one library.
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(library, ec);
    return ec ? fs::absolute(library) : canonical;
}

} // namespace

ModuleSearch::ModuleSearch(std::vector<fs::path> folders) : folders_(std::move(folders))
{
}

ModuleSearch ModuleSearch::standard(fs::path pluginDir, const char *modulePath)
{
    std::vector<fs::path> folders{std::move(pluginDir)};
    std::string_view rest = modulePath ? modulePath : "";
    while (!rest.empty()) {
        // "/a::/b" gives /a and /b: the empty part between the colons is skipped.
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty())
            folders.emplace_back(folder);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return ModuleSearch(std::move(folders));
}

void ModuleSearch::addLibrary(const fs::path &library)
{
    named_.push_back(library);
}

std::vector<fs::path> ModuleSearch::libraries() const
{
    std::vector<fs::path> result;
    std::set<fs::path> seen;
    auto take = [&](const fs::path &library) {
        // The first path to a file wins, and is returned as found, not resolved.
        if (seen.insert(identity(library)).second)
            result.push_back(library);
    };
    for (const auto &folder : folders_)
        for (const auto &library : librariesIn(folder))
            take(library);
    for (const auto &library : named_)
        take(library);
    return result;
}

fs::path ModuleSearch::pluginDirOf(const fs::path &executable)
{
    return executable.parent_path() / "plugins";
}

fs::path ModuleSearch::currentExecutable()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

} // namespace orvo
