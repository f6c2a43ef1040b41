#include "load_options_command.hpp"

#include "fbx_persist_options.hpp"
#include "load_options.hpp"

#include <zrsdk/basic_command.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/this_module.hpp>

#include <orvo_abi/loader.h>

#include <memory>

namespace {

// The arguments' indices: the order of kLoadOptionFields.
enum Argument : uint32_t {
    kMergeWithExistingItems,
    kLoadGeometry,
    kLoadNormals,
    kLoadMeshSmoothing,
    kLoadBlendShapes,
    kLoadPolygonParts,
    kLoadSelectionSets,
    kLoadMaterials,
    kInvertMatTranAmt,
    kUseMatTranColAsTranAmt,
    kChangeTextureEffect,
    kLoadCameras,
    kLoadLights,
    kLoadAnimation,
    kLoadSampleAnimation,
    kLoadSampleAnimationRate,
    kGlobalScalingFactor,
    kImportUnits,
};
static_assert(kImportUnits + 1 == kLoadOptionCount);

const char *const kRateLabels[] = {"1x FPS", "2x FPS", nullptr};
// Label i names the unit a load applies for the stored value i (2 is centimetres).
const char *const kUnitLabels[] = {"Use FBX file units", "Millimeters [mm]", "Centimeters [cm]",
                                   "Decimeters [dm]",    "Meters [m]",       "Kilometers [km]",
                                   "Inches",             "Feet",             "Yards",
                                   "Miles",              nullptr};

// The same labels as text hints: value i is label i.
template <size_t N>
struct HintTable {
    explicit HintTable(const char *const (&labels)[N])
    {
        for (size_t i = 0; i + 1 < N; ++i)
            rows[i] = {static_cast<int32_t>(i), labels[i]};
        rows[N - 1] = {-1, nullptr};
    }
    ZrTextHint rows[N];
};

const HintTable kRateHints(kRateLabels);
const HintTable kUnitHints(kUnitLabels);

// The options object the command fills; the command's reference goes back however it ends.
struct ObjectRelease {
    void operator()(void *object) const { ReleaseObject(object); }
};
using SpawnedObject = std::unique_ptr<void, ObjectRelease>;

class LoadOptionsCmd : public CZrBasicCommand {
public:
    LoadOptionsCmd()
    {
        SetupLoadPersistOptions();
        for (const LoadOptionField &field : kLoadOptionFields)
            AddAttribute(field.name, field.TypeName());
        SetHints(kLoadSampleAnimationRate, kRateHints.rows);
        SetHints(kImportUnits, kUnitHints.rows);
    }

    uint32_t CommandFlags() override { return 0x1000000; }

    ZrResult DialogInit() override
    {
        LoadOptions options;
        if (LoadPersistOptions *stored = SetupLoadPersistOptions())
            stored->Read(options);   // nothing stored keeps the defaults
        for (uint32_t i = 0; i < kLoadOptionCount; ++i) {
            const LoadOptionField &field = kLoadOptionFields[i];
            if (field.flag)
                SetBool(i, options.*field.flag);
            else if (field.integer)
                SetInt(i, options.*field.integer);
            else
                SetFloat(i, options.*field.real);
        }
        return ZR_OK;
    }

    // Failures go into the command's message: Execute answers the host nothing.
    void DoExecute(uint32_t) override
    {
        auto *service = GetGlobalService<vt_IZrLoaderOptionsService>();
        if (!service)
            throw ZrResult(ZR_E_FAILED);
        void *raw = nullptr;
        SpawnLoadOptionsIO(&raw);
        const SpawnedObject object(raw);
        LoadOptionsIO *io = LoadOptionsIO::FromObject(object.get());
        if (!io)
            throw ZrResult(ZR_E_FAILED);

        LoadOptions &options = io->Options();
        for (uint32_t i = 0; i < kLoadOptionCount; ++i) {
            const LoadOptionField &field = kLoadOptionFields[i];
            if (field.flag) {
                ThrowIfFailed(ReadBool(i, options.*field.flag));
            } else if (field.integer) {
                ThrowIfFailed(GetInt(i, &(options.*field.integer)));
            } else {
                ThrowIfFailed(GetFloat(i, &(options.*field.real)));
            }
        }
        if (LoadPersistOptions *stored = SetupLoadPersistOptions())
            stored->Write(options);
        (*service)->SetOptions(service, object.get());
    }

    ZrResult ArgEnable(uint32_t index) override
    {
        bool enabled = true;
        switch (index) {
        case kLoadSampleAnimation:
            enabled = Current(kLoadAnimation);
            break;
        case kLoadSampleAnimationRate:
            enabled = Current(kLoadAnimation) && Current(kLoadSampleAnimation);
            break;
        case kChangeTextureEffect:
            enabled = Current(kLoadMaterials);
            break;
        default:
            break;
        }
        return enabled ? ZR_OK : ZR_E_CMD_DISABLED;
    }

    // The hint tables serve the popups only.
    const ZrTextHint *Hints(uint32_t) override { return nullptr; }

    void FillUIHints(uint32_t index, CZrUser_UIHints &hints) override
    {
        if (index == kLoadSampleAnimationRate)
            PopChoice(hints, kRateLabels);
        else if (index == kImportUnits)
            PopChoice(hints, kUnitLabels);
    }

private:
    bool Current(Argument argument)
    {
        bool value = false;
        ReadBool(argument, value);
        return value;
    }

    template <size_t N>
    static void PopChoice(CZrUser_UIHints &hints, const char *const (&labels)[N])
    {
        hints.MinInt(0);
        hints.MaxInt(static_cast<int32_t>(N) - 2);
        hints.Class("iPopChoice");
        hints.StringList(labels);
    }
};

} // namespace

void RegisterLoadOptionsServers()
{
    ReleaseLoadPersistOptions();
    ReleaseLoadOptionsSpawner();
    AddServer("loaderOptions.fbx2013",
              MakeServerPolymorph<LoadOptionsCmd, CZrImpl_Command, CZrImpl_Attributes, CZrImpl_AttributesUI>());
    CreateLoadOptionsSpawner();
}
