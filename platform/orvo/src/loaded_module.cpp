/*
 * Brings a module to a usable state: it creates the module object, checks the three interfaces the
 * host needs, hands over the context and then lists the servers. Any failed step throws, so a
 * constructed LoadedModule has its context and its listing. Afterwards generate passes requests on
 * to the module.
 */
#include <orvo/host.hpp>

#include <orvo_abi/module.h>

#include <cstring>

namespace orvo {

LoadedModule::LoadedModule(std::filesystem::path file, void *context)
    : library_(std::make_unique<ModuleLibrary>(std::move(file)))
{
    auto created = InterfaceRef::adopt(library_->createModule());
    module_ = created.query(IID_IZrModule);
    // this->file() is needed in these errors because the parameter of the same name has been moved
    // from.
    if (!module_)
        throw ModuleLoadError(this->file(), "its module object does not answer IZrModule");
    tags_ = created.query(IID_IZrTagDescription);
    if (!tags_)
        throw ModuleLoadError(this->file(), "its module object does not describe its servers");
    const InterfaceRef needContext = created.query(IID_IZrNeedContext);
    if (!needContext)
        throw ModuleLoadError(this->file(), "its module object takes no host context");

    // The module keeps the reference handed over and releases it at shutdown.
    auto *need = needContext.as<vt_IZrNeedContext>();
    ZrAddRef(context);
    const ZrResult rc = (*need)->SetContext(need, context);
    if (ZR_FAILED(rc))
        throw ModuleLoadError(this->file(), "it refused the host context");
    listServers();
}

LoadedModule::~LoadedModule() = default;

void LoadedModule::listServers()
{
    auto *tags = tags_.as<vt_IZrTagDescription>();
    const uint32_t count = (*tags)->TagCount(tags);
    for (uint32_t i = 0; i < count; ++i) {
        ZrTagDescRecord row{nullptr, nullptr, nullptr};
        if (ZR_FAILED((*tags)->DescribeTag(tags, i, &row)))
            break;   // a count the rows do not back up ends the listing
        // Rows of another type, or without a name in info, are skipped and the listing goes on.
        if (!row.type || std::strcmp(row.type, "server") != 0 || !row.info)
            continue;
        ServerInfo server{row.info, std::nullopt};
        // The guid is optional; without one firstInterface stays empty.
        if (row.guid)
            server.firstInterface = *row.guid;
        servers_.push_back(std::move(server));
    }
}

// Null arguments are refused here; otherwise the module's own result is returned unchanged.
ZrResult LoadedModule::generate(const char *server, const ZrGuid &iid, void **out) const
{
    if (!server || !out)
        return ZR_E_INVALID;
    auto *module = module_.as<vt_IZrModule>();
    return (*module)->Generate(module, server, &iid, out);
}

} // namespace orvo
