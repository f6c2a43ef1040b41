// The user value service: typed user values by name, from the UserValueStore.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <orvo_abi/user_value.h>

#include <memory>

namespace orvo {

// One user value as it was when it was looked up.
class HostUserValue : public HostObject {
public:
    explicit HostUserValue(std::shared_ptr<const UserValue> value);

    ZrResult Text(const char **outText);
    ZrResult GetInt(int32_t *out);
    ZrResult GetFloat(double *out);
    ZrResult GetString(char *buffer, uint32_t length);

private:
    std::shared_ptr<const UserValue> value_;
    HostFace face_;
};

class UserValueServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult Lookup(const char *name, void **outValue);

    static const vt_IZrUserValueService table;
};

} // namespace orvo
