/*
 * Goes through one module's servers, makes an object of each whose first interface is the
 * selection type's, reads its code from the object's tags and hands name, code and object to the
 * selection store. A server that fails at one of these steps is logged as a warning and skipped,
 * so the others still get registered.
 */
#include "selection/module_selection_types.hpp"

#include <orvo_abi/module.h>
#include <orvo_abi/selection.h>

#include <cstring>

namespace orvo {
namespace {

// Gives nullptr both when the object has no tag interface and when no row has the key. The first
// matching row wins.
const char *tagValue(const InterfaceRef &object, const char *key)
{
    InterfaceRef tags = object.query(IID_IZrTagDescription);
    auto **t = tags.as<vt_IZrTagDescription>();
    if (!t)
        return nullptr;
    const uint32_t count = (*t)->TagCount(t);
    for (uint32_t i = 0; i < count; ++i) {
        ZrTagDescRecord row{nullptr, nullptr, nullptr};
        if (ZR_SUCCEEDED((*t)->DescribeTag(t, i, &row)) && row.type && std::strcmp(row.type, key) == 0)
            return row.info;   // module texts live as long as the module
    }
    return nullptr;
}

void note(HostServices &services, const std::string &text)
{
    services.log.append(LogStore::kEventSubsystem, ZR_LOG_WARNING, text);
}

} // namespace

uint32_t fourLetterCode(std::string_view text)
{
    if (text.empty() || text.size() > 4)
        return 0;
    // Starts as blanks so that a short text is padded: "AB" gives 'A', 'B', ' ', ' '.
    char c[4] = {' ', ' ', ' ', ' '};
    std::memcpy(c, text.data(), text.size());
    return ZR_ID4(c[0], c[1], c[2], c[3]);
}

void addModuleSelectionTypes(HostServices &services, const LoadedModule &module)
{
    for (const auto &server : module.servers()) {
        if (!server.firstInterface || std::memcmp(&*server.firstInterface, &IID_IZrSelectionType, sizeof(ZrGuid)) != 0)
            continue;
        void *made = nullptr;
        if (ZR_FAILED(module.generate(server.name.c_str(), IID_IZrSelectionType, &made)) || !made) {
            note(services, "selection type '" + server.name + "' could not be made");
            continue;
        }
        // Takes over the reference that generate returned, so the early continue below releases
        // the object.
        InterfaceRef type = InterfaceRef::adopt(made);
        const char *codeText = tagValue(type, "selType.codeID4");
        const uint32_t code = codeText ? fourLetterCode(codeText) : 0;
        if (!code) {
            note(services, "selection type '" + server.name + "' has no four-letter code");
            continue;
        }
        if (!services.selection.addModuleType(server.name, code, std::move(type)))
            note(services, "selection type '" + server.name + "' clashes with a known type or has no packet size");
    }
}

} // namespace orvo
