// What the host says about itself: its name, version numbers and the system it runs on, as
// modules write them into files and logs.
#pragma once

#include <orvo/host_services.hpp>

#include <orvo_abi/host_info.h>

#include <string>

namespace orvo {

class HostInfoServiceImpl : public ServiceImplBase {
public:
    explicit HostInfoServiceImpl(std::shared_ptr<HostServices> services);

    const char *ApplicationName();
    int32_t ApplicationVersion();
    int32_t ApplicationBuild();
    int32_t VersionMinor();
    int32_t VersionRevision();
    const char *HostDetail();
    const char *HostSubDetail();

    static const vt_IZrHostInfoService table;

private:
    std::string system_;    // the operating system's name
    std::string release_;   // and its release
};

} // namespace orvo
