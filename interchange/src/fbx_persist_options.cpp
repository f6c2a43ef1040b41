/*
 * Keeps one module-wide holder through which the import options are stored and read back.
 * SetupLoadPersistOptions runs a visitor inside the host's Configure call; the visitor declares
 * one typed value per row of kLoadOptionFields and leaves in the holder the wrappers that Write
 * and Read use later. All three loops walk the same table, so index i means the same option
 * throughout. After ReleaseLoadPersistOptions the holder's pointer is invalid and must be fetched
 * again.
 */
#include "fbx_persist_options.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/visitor.hpp>

#include <orvo_abi/persistence.h>

#include <memory>

namespace {

constexpr char kConfiguration[] = "fbx2013Loader";
constexpr char kEntry[] = "fbx2013LoadOptions";
constexpr char kElement[] = "LoadOptions";

using Value = LoadPersistOptions::Value;

std::unique_ptr<LoadPersistOptions> g_holder;

// Declares the layout inside the host's Configure call and binds the holder's wrappers.
class LoadPersistOptionsVisitor : public CZrImpl_AbstractVisitor {
public:
    LoadPersistOptionsVisitor(vt_IZrPersistenceService **service, LoadPersistOptions &holder)
        : m_service(service), m_holder(holder)
    {
    }

    // Start and End calls nest: the outer entry stays open while each option is opened, typed and
    // closed, and is itself closed last, into the holder. The answer is the outer Start's result
    // alone. An option whose End fails just keeps an empty entry, which Write skips.
    ZrResult Evaluate() override
    {
        const ZrResult started = (*m_service)->Start(m_service, kEntry, 1);
        for (size_t i = 0; i < kLoadOptionCount; ++i) {
            const LoadOptionField &option = kLoadOptionFields[i];
            Value &value = m_holder.values[i];
            (*m_service)->Start(m_service, option.name, 0);
            (*m_service)->AddValue(m_service, option.TypeName());
            End(value.entry);
            value.attributes.SetFrom(value.entry.RawPointer());
        }
        End(m_holder);
        return started;
    }

private:
    void End(CZrLocalizedObject &entry)
    {
        // Cleared first, so a failed End leaves the wrapper empty instead of holding an earlier
        // object.
        entry.Clear();
        void *raw = nullptr;
        if (ZR_SUCCEEDED((*m_service)->End(m_service, &raw)))
            entry.TakeFrom(raw);
    }

    vt_IZrPersistenceService **m_service;
    LoadPersistOptions &m_holder;
};

} // namespace

ZrResult LoadPersistOptions::Write(const LoadOptions &options)
{
    if (!IsSet())
        return ZR_E_NOTFOUND;
    const ZrResult inserted = Insert(kElement);
    for (size_t i = 0; i < kLoadOptionCount; ++i) {
        const LoadOptionField &option = kLoadOptionFields[i];
        const Value &value = values[i];
        if (!value.entry.IsSet() || !value.attributes.IsSet())
            continue;
        value.entry.Append();
        // Flags are stored as the integers 1 and 0; Read takes any non-zero number as true.
        if (option.real)
            value.attributes.SetFloat(0u, options.*option.real);
        else
            value.attributes.SetInt(0u, option.flag ? (options.*option.flag ? 1 : 0) : options.*option.integer);
    }
    return inserted;
}

ZrResult LoadPersistOptions::Read(LoadOptions &options)
{
    if (!IsSet())
        return ZR_E_NOTFOUND;
    const ZrResult found = Lookup(kElement);
    if (ZR_FAILED(found))
        return found;
    // Each value goes through a local and is copied only after a successful read, so one
    // unreadable value leaves that option as the caller had it and the others are still read.
    for (size_t i = 0; i < kLoadOptionCount; ++i) {
        const LoadOptionField &option = kLoadOptionFields[i];
        const Value &value = values[i];
        if (!value.attributes.IsSet())
            continue;
        if (option.real) {
            double stored = 0.0;
            if (ZR_SUCCEEDED(value.attributes.GetFloat(0u, &stored)))
                options.*option.real = stored;
            continue;
        }
        int32_t stored = 0;
        if (ZR_FAILED(value.attributes.GetInt(0u, &stored)))
            continue;
        if (option.flag)
            options.*option.flag = stored != 0;
        else
            options.*option.integer = stored;
    }
    return ZR_OK;
}

LoadPersistOptions *SetupLoadPersistOptions()
{
    if (g_holder)
        return g_holder.get();
    // Without the service (no context yet) nothing is kept, so a later use declares again.
    auto *service = GetGlobalService<vt_IZrPersistenceService>();
    if (!service)
        return nullptr;
    auto holder = std::make_unique<LoadPersistOptions>();
    LoadPersistOptionsVisitor visitor(service, *holder);
    VisitWith(visitor, [&](void *object) { return (*service)->Configure(service, kConfiguration, object); });
    g_holder = std::move(holder);
    return g_holder.get();
}

void ReleaseLoadPersistOptions()
{
    g_holder.reset();
}
