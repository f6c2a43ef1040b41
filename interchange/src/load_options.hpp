// The FBX import options: one record, its stream object for the host, and where a load finds it.
//
//   LoadOptions options;                  // the defaults
//   GetLoadOptions(options);              // the host's held options, else the persisted ones
//   if (options.loadMaterials) ...
//
//   ZrResult SpawnOptions(void **out) override { return SpawnLoadOptionsIO(out); }
//
// The stream form is version 1: an int32 version, an int32 flag word (the list's bits) and the
// scale as a double; version 0 blocks (no scale, no bits from 17) are still read.
#pragma once

#include "unit_choices.hpp"

#include <zrsdk/impl_bases.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

// Names of an integer option's values, value i at label i, ended by a null.
inline constexpr const char *kSampleRateLabels[] = {"1x FPS", "2x FPS", nullptr};
// Label i names the unit a load applies for the stored value i (2 is centimetres).
inline constexpr auto kImportUnitLabels = [] {
    std::array<const char *, kUnitChoiceCount + 1> labels{};
    for (size_t i = 0; i < kUnitChoiceCount; ++i)
        labels[i] = kUnitChoices[i].choiceLabel;
    return labels;
}();

// Every import option once, in the command's argument order (also the order the stored values
// are declared in): X(name, type, default, stream form, bit, since, labels). The stream form
// says where the option sits in the stream's flag word: Bit (a flag at that bit), NonZero (the
// bit says "not 0"), Shifted (the value from that bit up) or Trailing (a double after the
// word); since is the stream version that brought it; labels name an integer's values.
#define FBX_LOAD_OPTIONS(X)                                                                 \
    X(mergeWithExistingItems, bool, false, Bit, 16, 0, nullptr)                             \
    X(loadGeometry, bool, true, Bit, 0, 0, nullptr)                                         \
    X(loadNormals, bool, true, Bit, 8, 0, nullptr)                                          \
    X(loadMeshSmoothing, bool, true, Bit, 4, 0, nullptr)                                    \
    X(loadBlendShapes, bool, true, Bit, 5, 0, nullptr)                                      \
    X(loadPolygonParts, bool, true, Bit, 11, 0, nullptr)                                    \
    X(loadSelectionSets, bool, true, Bit, 12, 0, nullptr)                                   \
    X(loadMaterials, bool, true, Bit, 1, 0, nullptr)                                        \
    X(invertMatTranAmt, bool, false, Bit, 9, 0, nullptr)                                    \
    X(useMatTranColAsTranAmt, bool, false, Bit, 10, 0, nullptr)                             \
    X(changeTextureEffect, bool, false, Bit, 17, 1, nullptr)                                \
    X(loadCameras, bool, true, Bit, 2, 0, nullptr)                                          \
    X(loadLights, bool, true, Bit, 3, 0, nullptr)                                           \
    X(loadAnimation, bool, true, Bit, 6, 0, nullptr)                                        \
    X(loadSampleAnimation, bool, true, Bit, 7, 0, nullptr)                                  \
    X(loadSampleAnimationRate, int32_t, 0, NonZero, 13, 0, kSampleRateLabels)               \
    X(globalScalingFactor, double, 1.0, Trailing, 0, 1, nullptr) /* not above 0 counts as 1 */ \
    X(importUnits, int32_t, 0, Shifted, 18, 1, kImportUnitLabels.data()) /* 0 keeps the file's */

struct LoadOptions {
#define FBX_OPTION_MEMBER(name, type, value, form, bit, since, labels) type name = value;
    FBX_LOAD_OPTIONS(FBX_OPTION_MEMBER)
#undef FBX_OPTION_MEMBER

    bool operator==(const LoadOptions &) const = default;
};

// Each option's position among the command's arguments and the stored values:
// load_option::loadAnimation, ..., load_option::count.
namespace load_option {
enum Index : uint32_t {
#define FBX_OPTION_INDEX(name, ...) name,
    FBX_LOAD_OPTIONS(FBX_OPTION_INDEX)
#undef FBX_OPTION_INDEX
    count
};
} // namespace load_option

enum class StreamForm { Bit, NonZero, Shifted, Trailing };

// One option as the list gives it; one of the three field pointers is set.
struct LoadOptionField {
    const char *name;
    bool LoadOptions::*flag = nullptr;
    int32_t LoadOptions::*integer = nullptr;
    double LoadOptions::*real = nullptr;
    StreamForm form = StreamForm::Bit;
    uint32_t bit = 0;
    int32_t since = 0;
    const char *const *labels = nullptr;

    const char *TypeName() const { return flag ? "boolean" : integer ? "integer" : "float"; }
    // The option's default, into `options`.
    void Reset(LoadOptions &options) const;
};

constexpr size_t kLoadOptionCount = load_option::count;
extern const LoadOptionField kLoadOptionFields[kLoadOptionCount];

// The host's options object: a LoadOptions record with a stream form.
class LoadOptionsIO : public CZrImpl_StreamIO {
public:
    ZrResult Write(void *blockWrite) override;
    ZrResult Read(void *blockRead) override;

    LoadOptions &Options() { return m_options; }
    const LoadOptions &Options() const { return m_options; }

    // The LoadOptionsIO behind an object spawned by this module, or null for any other object.
    static LoadOptionsIO *FromObject(void *object);

private:
    LoadOptions m_options;
};

// Overwrites the caller's defaults with the held options, else with what can be read from
// the configuration. Reports nothing.
void GetLoadOptions(LoadOptions &options);

// A new options object holding the defaults, one reference for the caller; throws 0x80000000
// when none can be made.
ZrResult SpawnLoadOptionsIO(void **out);

// Module initialisation and cleanup: the private factory of options objects (made anew).
void CreateLoadOptionsSpawner();
void ReleaseLoadOptionsSpawner();
