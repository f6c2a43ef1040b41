// The FBX import options: one record, its stream object for the host, and where a load finds it.
//
//   LoadOptions options;                  // the defaults
//   GetLoadOptions(options);              // the host's held options, else the persisted ones
//   if (options.loadMaterials) ...
//
//   ZrResult SpawnOptions(void **out) override { return SpawnLoadOptionsIO(out); }
//
// The stream form is version 1: an int32 version, an int32 flag word (bits below) and the
// scale as a double; version 0 blocks (no scale, no bits from 17) are still read.
#pragma once

#include <zrsdk/impl_bases.hpp>

#include <cstddef>
#include <cstdint>

struct LoadOptions {
    bool loadGeometry = true;
    bool loadMaterials = true;
    bool loadCameras = true;
    bool loadLights = true;
    bool loadMeshSmoothing = true;
    bool loadBlendShapes = true;
    bool loadPolygonParts = true;
    bool loadSelectionSets = true;
    bool loadAnimation = true;
    bool loadSampleAnimation = true;
    bool loadNormals = true;
    bool invertMatTranAmt = false;
    bool useMatTranColAsTranAmt = false;
    bool changeTextureEffect = false;
    int32_t loadSampleAnimationRate = 0;   // 0 "1x FPS", 1 "2x FPS"
    bool mergeWithExistingItems = false;
    double globalScalingFactor = 1.0;      // not above 0 counts as 1
    int32_t importUnits = 0;               // 0 keeps the file's units, 1 to 9 choose one

    bool operator==(const LoadOptions &) const = default;
};

// One option as the command's argument and the stored value name it; one field pointer is set.
struct LoadOptionField {
    const char *name;
    bool LoadOptions::*flag = nullptr;
    int32_t LoadOptions::*integer = nullptr;
    double LoadOptions::*real = nullptr;

    const char *TypeName() const { return flag ? "boolean" : integer ? "integer" : "float"; }
};

// In the command's argument order, which is also the order the stored values are declared in.
constexpr size_t kLoadOptionCount = 18;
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
