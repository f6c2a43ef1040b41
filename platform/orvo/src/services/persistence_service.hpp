// The configuration service: modules declare entries and values inside Configure and get
// entry objects that read and write the ConfigStore.
//
//   Configure("fbx2013Loader", visitor)   -> the visitor runs before Configure returns:
//     Start("fbx2013LoadOptions", 1)        an entry holding elements
//       Start("loadGeometry", 0); AddValue("boolean"); End(&value)
//     End(&entry)
//   entry: Insert("LoadOptions") starts a new element, Lookup("LoadOptions") selects the stored one
//   value: Append(), then IZrAttributes SetInt/SetFloat(0, v) or GetInt/GetFloat(0, &v)
//
// Values sit at index 0 of a value entry's attributes and belong to the element its entry
// made current last.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/persistence.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvo {

// What an entry and its value entries share: where the current element lives.
struct PersistentEntryState {
    ConfigElementPath element;   // element empty until Insert or Lookup
};

class HostPersistentEntry : public HostObject {
public:
    // An entry (no value type) or a value entry of the given type.
    HostPersistentEntry(std::shared_ptr<HostServices> services, std::shared_ptr<PersistentEntryState> state,
                        std::string name, std::string valueType);

    // IZrPersistentEntry
    ZrResult Insert(const char *element);
    ZrResult Lookup(const char *element);
    ZrResult Append();

    // IZrAttributes: the one value at index 0 (a face of its own: both interfaces name a Lookup)
    class Values {
    public:
        explicit Values(HostPersistentEntry &entry) : e_(entry) {}
        uint32_t Count();
        ZrResult Name(uint32_t index, const char **outName);
        ZrResult TypeName(uint32_t index, const char **outTypeName);
        ZrResult GetInt(uint32_t index, int32_t *out);
        ZrResult SetInt(uint32_t index, int32_t value);
        ZrResult GetFloat(uint32_t index, double *out);
        ZrResult SetFloat(uint32_t index, double value);

    private:
        ZrResult check(uint32_t index) const;
        std::optional<nlohmann::json> stored() const;
        // The stored value when `fits` accepts it; a value of another type is warned about, by key.
        std::optional<nlohmann::json> storedAs(bool (nlohmann::json::*fits)() const noexcept, const char *expected) const;
        ZrResult store(nlohmann::json value);

        HostPersistentEntry &e_;
    };

private:
    bool isValue() const { return !valueType_.empty(); }

    std::shared_ptr<HostServices> services_;
    std::shared_ptr<PersistentEntryState> state_;
    std::string name_;
    std::string valueType_;
    Values values_{*this};
    HostFace entryFace_, attributesFace_;
};

class PersistenceServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult Configure(const char *configuration, void *visitor);
    ZrResult Start(const char *name, int32_t kind);
    ZrResult AddValue(const char *typeName);
    ZrResult End(void **outEntry);

    static const vt_IZrPersistenceService table;

private:
    struct Open {
        std::string name;
        std::string valueType;                        // value entries only
        std::shared_ptr<PersistentEntryState> state;  // entries: shared with their values
    };

    // Held across the visitor's calls, which come on the thread that called Configure.
    std::recursive_mutex mutex_;
    bool configuring_ = false;
    bool readErrorTold_ = false;
    std::string configuration_;
    std::vector<Open> open_;
};

} // namespace orvo
