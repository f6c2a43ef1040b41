#include <orvo/interface_names.hpp>

#include <orvo_abi/orvo_abi.h>

#include <array>
#include <utility>

namespace orvo {
namespace {

template <typename... VT>
constexpr auto namesOf()
{
    return std::array<std::pair<const ZrGuid *, std::string_view>, sizeof...(VT)>{
        std::pair{ZrInterfaceTraits<VT>::iid, std::string_view(ZrInterfaceTraits<VT>::name)}...};
}

// Every interface of the host ABI.
constexpr auto kNames = namesOf<
    vt_IZrAddChannel,
    vt_IZrAttributes,
    vt_IZrAttributesUI,
    vt_IZrBlockRead,
    vt_IZrBlockWrite,
    vt_IZrCommand,
    vt_IZrCommandEvent,
    vt_IZrCommandService,
    vt_IZrLoader1,
    vt_IZrLoaderInfo,
    vt_IZrLoaderOptionsService,
    vt_IZrLog,
    vt_IZrLogEntry,
    vt_IZrLogService,
    vt_IZrMatrix,
    vt_IZrMessage,
    vt_IZrMessageService,
    vt_IZrModule,
    vt_IZrMonitor,
    vt_IZrNeedContext,
    vt_IZrNotifier,
    vt_IZrNotifierService,
    vt_IZrPackage,
    vt_IZrPackageInstance,
    vt_IZrSaver,
    vt_IZrSceneLoaderTarget,
    vt_IZrServiceLookup,
    vt_IZrSpawnGateService,
    vt_IZrStreamIO,
    vt_IZrTagDescription,
    vt_IZrThreadMutex,
    vt_IZrThreadService,
    vt_IZrUIHints,
    vt_IZrUIValueHints,
    vt_IZrUserValue,
    vt_IZrUserValueService,
    vt_IZrValue,
    vt_IZrValueArray,
    vt_IZrValueReference,
    vt_IZrValueService,
    vt_IZrVisitor>();

} // namespace

std::string_view interfaceName(const ZrGuid &iid)
{
    for (const auto &[id, name] : kNames)
        if (ZrGuidEqual(id, &iid))
            return name;
    return {};
}

} // namespace orvo
