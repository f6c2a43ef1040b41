/*
 * Reports the application's name and version numbers from constants, and the operating system's
 * name and release from a single uname call made at construction. The texts are stored in the
 * service, so the pointers it returns stay valid as long as the service does.
 */
#include "services/host_info_service.hpp"

#include <orvo/host_adapter.hpp>

#include <sys/utsname.h>

ORVO_HOST_TABLE(IZrHostInfoService)

namespace orvo {
namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kMinor = 0;
constexpr int32_t kRevision = 0;
constexpr int32_t kBuild = 1;

} // namespace

const vt_IZrHostInfoService HostInfoServiceImpl::table = hostTable_IZrHostInfoService<HostInfoServiceImpl>();

HostInfoServiceImpl::HostInfoServiceImpl(std::shared_ptr<HostServices> services)
    : ServiceImplBase(std::move(services))
{
    struct utsname names {};
    // If uname fails, both texts stay empty and the getters return an empty string, not null.
    if (::uname(&names) == 0) {
        system_ = names.sysname;
        release_ = names.release;
    }
}

const char *HostInfoServiceImpl::ApplicationName()
{
    return "Orvo";
}

int32_t HostInfoServiceImpl::ApplicationVersion()
{
    return kVersion;
}

int32_t HostInfoServiceImpl::ApplicationBuild()
{
    return kBuild;
}

int32_t HostInfoServiceImpl::VersionMinor()
{
    return kMinor;
}

int32_t HostInfoServiceImpl::VersionRevision()
{
    return kRevision;
}

const char *HostInfoServiceImpl::HostDetail()
{
    return system_.c_str();
}

const char *HostInfoServiceImpl::HostSubDetail()
{
    return release_.c_str();
}

} // namespace orvo
