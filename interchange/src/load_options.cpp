#include "load_options.hpp"

#include "fbx_persist_options.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/polymorph.hpp>
#include <zrsdk/result.hpp>
#include <zrsdk/wrappers.hpp>

#include <orvo_abi/loader.h>

#include <memory>

namespace {

constexpr int32_t kStreamVersion = 1;

// Bit positions of the flag word. The order is the stream's, not the record's.
enum FlagBit : uint32_t {
    kGeometry = 0,
    kMaterials = 1,
    kCameras = 2,
    kLights = 3,
    kMeshSmoothing = 4,
    kBlendShapes = 5,
    kAnimation = 6,
    kSampleAnimation = 7,
    kNormals = 8,
    kInvertMatTranAmt = 9,
    kMatTranColAsTranAmt = 10,
    kPolygonParts = 11,
    kSelectionSets = 12,
    kSampleRate = 13,
    kMerge = 16,
    kTextureEffect = 17,
    kUnitsShift = 18,
};

struct FlagField {
    FlagBit bit;
    bool LoadOptions::*field;
};

// Every boolean of version 0; the texture effect came with version 1.
constexpr FlagField kFlagFields[] = {
    {kGeometry, &LoadOptions::loadGeometry},
    {kMaterials, &LoadOptions::loadMaterials},
    {kCameras, &LoadOptions::loadCameras},
    {kLights, &LoadOptions::loadLights},
    {kMeshSmoothing, &LoadOptions::loadMeshSmoothing},
    {kBlendShapes, &LoadOptions::loadBlendShapes},
    {kAnimation, &LoadOptions::loadAnimation},
    {kSampleAnimation, &LoadOptions::loadSampleAnimation},
    {kNormals, &LoadOptions::loadNormals},
    {kInvertMatTranAmt, &LoadOptions::invertMatTranAmt},
    {kMatTranColAsTranAmt, &LoadOptions::useMatTranColAsTranAmt},
    {kPolygonParts, &LoadOptions::loadPolygonParts},
    {kSelectionSets, &LoadOptions::loadSelectionSets},
    {kMerge, &LoadOptions::mergeWithExistingItems},
};

constexpr uint32_t Bit(FlagBit bit)
{
    return 1u << bit;
}

uint32_t FlagWord(const LoadOptions &options)
{
    uint32_t word = 0;
    for (const FlagField &flag : kFlagFields)
        if (options.*flag.field)
            word |= Bit(flag.bit);
    if (options.loadSampleAnimationRate != 0)
        word |= Bit(kSampleRate);
    if (options.changeTextureEffect)
        word |= Bit(kTextureEffect);
    return word | (static_cast<uint32_t>(options.importUnits) << kUnitsShift);
}

std::unique_ptr<CZrPolymorph<LoadOptionsIO>> g_spawner;

} // namespace

#define FBX_FLAG(name) LoadOptionField{#name, &LoadOptions::name}
#define FBX_INTEGER(name) LoadOptionField{#name, nullptr, &LoadOptions::name}
#define FBX_REAL(name) LoadOptionField{#name, nullptr, nullptr, &LoadOptions::name}

const LoadOptionField kLoadOptionFields[kLoadOptionCount] = {
    FBX_FLAG(mergeWithExistingItems), FBX_FLAG(loadGeometry),           FBX_FLAG(loadNormals),
    FBX_FLAG(loadMeshSmoothing),      FBX_FLAG(loadBlendShapes),        FBX_FLAG(loadPolygonParts),
    FBX_FLAG(loadSelectionSets),      FBX_FLAG(loadMaterials),          FBX_FLAG(invertMatTranAmt),
    FBX_FLAG(useMatTranColAsTranAmt), FBX_FLAG(changeTextureEffect),    FBX_FLAG(loadCameras),
    FBX_FLAG(loadLights),             FBX_FLAG(loadAnimation),          FBX_FLAG(loadSampleAnimation),
    FBX_INTEGER(loadSampleAnimationRate), FBX_REAL(globalScalingFactor), FBX_INTEGER(importUnits),
};

#undef FBX_FLAG
#undef FBX_INTEGER
#undef FBX_REAL

ZrResult LoadOptionsIO::Write(void *blockWrite)
{
    CZrUser_BlockWrite out;
    if (!out.SetFrom(blockWrite))
        return ZR_E_NOINTERFACE;
    const int32_t version = kStreamVersion;
    const int32_t word = static_cast<int32_t>(FlagWord(m_options));
    ThrowIfFailed(out.WriteInts(&version, 1u));
    ThrowIfFailed(out.WriteInts(&word, 1u));
    ThrowIfFailed(out.WriteDoubles(&m_options.globalScalingFactor, 1u));
    return ZR_OK;
}

ZrResult LoadOptionsIO::Read(void *blockRead)
{
    CZrUser_BlockRead in;
    if (!in.SetFrom(blockRead))
        return ZR_E_NOINTERFACE;
    uint32_t count = 0;
    int32_t version = -1;   // a block without a value is no known version
    ThrowIfFailed(in.ReadInts(&version, 1u, &count));
    if (version != 0 && version != 1)
        return ZR_E_FAILED;
    int32_t signedWord = 0;
    ThrowIfFailed(in.ReadInts(&signedWord, 1u, &count));
    const uint32_t word = static_cast<uint32_t>(signedWord);

    for (const FlagField &flag : kFlagFields)
        m_options.*flag.field = (word & Bit(flag.bit)) != 0;
    m_options.loadSampleAnimationRate = (word & Bit(kSampleRate)) ? 1 : 0;
    if (version == 0) {
        m_options.changeTextureEffect = false;
        m_options.importUnits = 0;
        m_options.globalScalingFactor = 1.0;
        return ZR_OK;
    }
    m_options.changeTextureEffect = (word & Bit(kTextureEffect)) != 0;
    m_options.importUnits = static_cast<int32_t>(word >> kUnitsShift);
    ThrowIfFailed(in.ReadDoubles(&m_options.globalScalingFactor, 1u, &count));
    return ZR_OK;
}

LoadOptionsIO *LoadOptionsIO::FromObject(void *object)
{
    if (!object || !g_spawner)
        return nullptr;
    const PolymorphInterface *record = g_spawner->FindInterface(&IID_IZrStreamIO);
    void *stream = nullptr;
    if (!record || ZR_FAILED(ZrQueryInterface(object, &IID_IZrStreamIO, &stream)) || !stream)
        return nullptr;
    // Only an object whose stream face is our spawner's record has a LoadOptionsIO behind it.
    auto *face = static_cast<InterfaceObject *>(stream);
    auto *options = face->table == record->table ? static_cast<LoadOptionsIO *>(face->object) : nullptr;
    ReleaseObject(stream);
    return options;
}

void GetLoadOptions(LoadOptions &options)
{
    if (auto *service = GetGlobalService<vt_IZrLoaderOptionsService>()) {
        // The held object stays the host's: no reference is taken or given back.
        void *held = nullptr;
        if (ZR_SUCCEEDED((*service)->GetOptions(service, &held)))
            if (const LoadOptionsIO *io = LoadOptionsIO::FromObject(held)) {
                options = io->Options();
                return;
            }
    }
    if (LoadPersistOptions *stored = SetupLoadPersistOptions())
        stored->Read(options);
}

ZrResult SpawnLoadOptionsIO(void **out)
{
    InterfaceObject *spawned = g_spawner ? g_spawner->Spawn(nullptr) : nullptr;
    if (!spawned || !spawned->object) {
        if (spawned)
            ReleaseObject(spawned);
        throw ZrResult(ZR_E_FAILED);
    }
    *out = spawned;
    return ZR_OK;
}

void CreateLoadOptionsSpawner()
{
    auto spawner = std::make_unique<CZrPolymorph<LoadOptionsIO>>();
    spawner->AddFace<CZrImpl_StreamIO>();
    g_spawner = std::move(spawner);
}

void ReleaseLoadOptionsSpawner()
{
    g_spawner.reset();
}
