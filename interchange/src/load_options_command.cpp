/*
 * Implements the command that sets the FBX import options. Its arguments are made from
 * kLoadOptionFields, so argument i is option i in every method. DialogInit fills them from the
 * persisted options; DoExecute copies them into a new options object, persists them and passes the
 * object to the host's loader options service, where GetLoadOptions looks first.
 * RegisterLoadOptionsServers must run before the command can execute, since it creates the spawner
 * of those objects.
 */
#include "load_options_command.hpp"

#include "fbx_persist_options.hpp"
#include "load_options.hpp"

#include <zrsdk/basic_command.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/this_module.hpp>

#include <orvo_abi/loader.h>

#include <iterator>
#include <memory>
#include <vector>

namespace {

// An integer option's labels as text hints: value i is label i.
struct HintTable {
    // The sample rate labels become {0, "1x FPS"}, {1, "2x FPS"} and the end row {-1, null}. An
    // option without labels gets the end row alone, so the tables still line up with the options
    // by index.
    explicit HintTable(const LoadOptionField &field)
    {
        const char *const *labels = field.labels;
        for (int32_t i = 0; labels && labels[i]; ++i)
            rows.push_back({i, labels[i]});
        rows.push_back({-1, nullptr});
    }
    std::vector<ZrTextHint> rows;
};

size_t LabelCount(const char *const *labels)
{
    size_t n = 0;
    while (labels[n])
        ++n;
    return n;
}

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
        // The hint rows live as long as the module: commands keep pointing at them.
        static const std::vector<HintTable> kHints(std::begin(kLoadOptionFields), std::end(kLoadOptionFields));
        // Arguments are added in table order because SetHints, ArgEnable and the reads in
        // DoExecute address them by position.
        for (uint32_t i = 0; i < kLoadOptionCount; ++i) {
            AddAttribute(kLoadOptionFields[i].name, kLoadOptionFields[i].TypeName());
            if (kLoadOptionFields[i].labels)
                SetHints(i, kHints[i].rows.data());
        }
    }

    uint32_t CommandFlags() override { return 0x1000000; }

    // The dialog starts from the persisted options, not from the object the host holds at the
    // moment.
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
        // The new object arrives as a bare interface; FromObject finds the LoadOptionsIO behind it
        // so that its record can be filled in place.
        SpawnLoadOptionsIO(&raw);
        const SpawnedObject object(raw);
        LoadOptionsIO *io = LoadOptionsIO::FromObject(object.get());
        if (!io)
            throw ZrResult(ZR_E_FAILED);

        // Every argument is read before anything is stored or handed over. If one read fails, the
        // throw leaves both the persisted options and the host's held object as they were, and the
        // new object is released.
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

    // Greys out options that depend on another one. With loadAnimation off, both sampling
    // arguments are disabled; with it on but loadSampleAnimation off, only the rate is. The values
    // themselves are untouched, so a disabled argument is still read by DoExecute.
    ZrResult ArgEnable(uint32_t index) override
    {
        bool enabled = true;
        switch (index) {
        case load_option::loadSampleAnimation:
            enabled = Current(load_option::loadAnimation);
            break;
        case load_option::loadSampleAnimationRate:
            enabled = Current(load_option::loadAnimation) && Current(load_option::loadSampleAnimation);
            break;
        case load_option::changeTextureEffect:
            enabled = Current(load_option::loadMaterials);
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
        if (index < kLoadOptionCount && kLoadOptionFields[index].labels)
            PopChoice(hints, kLoadOptionFields[index].labels);
    }

private:
    bool Current(load_option::Index option)
    {
        // Starts as false, so an argument that yields no value counts as off and disables what
        // depends on it.
        bool value = false;
        ReadBool(option, value);
        return value;
    }

    static void PopChoice(CZrUser_UIHints &hints, const char *const *labels)
    {
        // The chosen number is the label's position: two labels give the range 0 to 1. The count
        // leaves out the closing null.
        hints.MinInt(0);
        hints.MaxInt(static_cast<int32_t>(LabelCount(labels)) - 1);
        hints.Class("iPopChoice");
        hints.StringList(labels);
    }
};

} // namespace

void RegisterLoadOptionsServers()
{
    // Both holders are dropped first, so nothing from an earlier initialisation is carried over;
    // the persisted layout is declared again on its next use.
    ReleaseLoadPersistOptions();
    ReleaseLoadOptionsSpawner();
    AddServer("loaderOptions.fbx2013",
              MakeServerPolymorph<LoadOptionsCmd, CZrImpl_Command, CZrImpl_Attributes, CZrImpl_AttributesUI>());
    CreateLoadOptionsSpawner();
}
