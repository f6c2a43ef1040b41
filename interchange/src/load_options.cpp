/*
 * Converts the import options to and from their stream form and finds the options a load should
 * use. The table built from FBX_LOAD_OPTIONS drives the flag word, the trailing doubles and the
 * defaults for older blocks, so a change to the list changes the stream too. Options objects come
 * from a module-wide spawner: before CreateLoadOptionsSpawner has run, SpawnLoadOptionsIO throws
 * and FromObject answers null. GetLoadOptions prefers the object held by the host and turns to the
 * persisted values when there is none it recognises.
 */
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

constexpr uint32_t Bit(uint32_t bit)
{
    return 1u << bit;
}

// Packs every option but the trailing ones into 32 bits. The defaults set bits 0 to 8, 11 and 12,
// giving 0x19FF; importUnits 2 adds 2 << 18, giving 0x819FF.
uint32_t FlagWord(const LoadOptions &options)
{
    uint32_t word = 0;
    for (const LoadOptionField &field : kLoadOptionFields) {
        switch (field.form) {
        case StreamForm::Bit:
            word |= options.*field.flag ? Bit(field.bit) : 0;
            break;
        case StreamForm::NonZero:
            word |= options.*field.integer != 0 ? Bit(field.bit) : 0;
            break;
        case StreamForm::Shifted:
            word |= static_cast<uint32_t>(options.*field.integer) << field.bit;
            break;
        case StreamForm::Trailing:
            break;
        }
    }
    return word;
}

void ReadFlagWord(uint32_t word, const LoadOptionField &field, LoadOptions &options)
{
    switch (field.form) {
    case StreamForm::Bit:
        options.*field.flag = (word & Bit(field.bit)) != 0;
        break;
    // Only "zero or not" survives the stream: an integer 2 is written as a set bit and comes back
    // as 1.
    case StreamForm::NonZero:
        options.*field.integer = (word & Bit(field.bit)) ? 1 : 0;
        break;
    // No mask is applied, so a shifted option owns every bit from its own upwards and no other
    // option may sit above it. From bit 18 that leaves 14 bits, so only values 0 to 16383 come
    // back unchanged.
    case StreamForm::Shifted:
        options.*field.integer = static_cast<int32_t>(word >> field.bit);
        break;
    case StreamForm::Trailing:
        break;
    }
}

std::unique_ptr<CZrPolymorph<LoadOptionsIO>> g_spawner;

// The member's type picks the overload, and with it the one pointer that is set; code elsewhere
// tells the option's type by which pointer is not null.
constexpr LoadOptionField Field(const char *name, bool LoadOptions::*member, StreamForm form, uint32_t bit,
                                int32_t since, const char *const *labels)
{
    return {name, member, nullptr, nullptr, form, bit, since, labels};
}
constexpr LoadOptionField Field(const char *name, int32_t LoadOptions::*member, StreamForm form, uint32_t bit,
                                int32_t since, const char *const *labels)
{
    return {name, nullptr, member, nullptr, form, bit, since, labels};
}
constexpr LoadOptionField Field(const char *name, double LoadOptions::*member, StreamForm form, uint32_t bit,
                                int32_t since, const char *const *labels)
{
    return {name, nullptr, nullptr, member, form, bit, since, labels};
}

} // namespace

// Expanded from the same list as load_option::Index, so a row's position equals its index
// constant.
const LoadOptionField kLoadOptionFields[kLoadOptionCount] = {
#define FBX_OPTION_FIELD(name, type, value, form, bit, since, labels) \
    Field(#name, &LoadOptions::name, StreamForm::form, bit, since, labels),
    FBX_LOAD_OPTIONS(FBX_OPTION_FIELD)
#undef FBX_OPTION_FIELD
};

// Defaults are read from a fresh record, so the list stays the one place that states them.
void LoadOptionField::Reset(LoadOptions &options) const
{
    static const LoadOptions kDefaults;
    if (flag)
        options.*flag = kDefaults.*flag;
    else if (integer)
        options.*integer = kDefaults.*integer;
    else
        options.*real = kDefaults.*real;
}

// Read expects this same order: version, word, then the doubles in table order.
ZrResult LoadOptionsIO::Write(void *blockWrite)
{
    CZrUser_BlockWrite out;
    if (!out.SetFrom(blockWrite))
        return ZR_E_NOINTERFACE;
    const int32_t version = kStreamVersion;
    const int32_t word = static_cast<int32_t>(FlagWord(m_options));
    ThrowIfFailed(out.WriteInts(&version, 1u));
    ThrowIfFailed(out.WriteInts(&word, 1u));
    for (const LoadOptionField &field : kLoadOptionFields)
        if (field.form == StreamForm::Trailing)
            ThrowIfFailed(out.WriteDoubles(&(m_options.*field.real), 1u));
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
    // The version and the word are both read before any option changes, so a failure up to here
    // leaves the record as it was.
    int32_t signedWord = 0;
    ThrowIfFailed(in.ReadInts(&signedWord, 1u, &count));
    const uint32_t word = static_cast<uint32_t>(signedWord);

    // Options a version does not hold take their defaults.
    for (const LoadOptionField &field : kLoadOptionFields)
        if (field.since > version)
            field.Reset(m_options);
        else
            ReadFlagWord(word, field, m_options);
    // The doubles follow the word, hence a second pass. For a version 0 block it reads nothing:
    // the scale came with version 1 and already holds 1.0 from Reset.
    for (const LoadOptionField &field : kLoadOptionFields)
        if (field.form == StreamForm::Trailing && field.since <= version)
            ThrowIfFailed(in.ReadDoubles(&(m_options.*field.real), 1u, &count));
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
    // Gives back the reference the query took; the answered pointer is therefore good only while
    // the caller keeps `object` alive.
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
                // The record is copied, so the load does not depend on how long the host keeps its
                // object.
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
    // The stream face is added before the spawner is put in place, because FromObject recognises
    // our objects by that face's table.
    auto spawner = std::make_unique<CZrPolymorph<LoadOptionsIO>>();
    spawner->AddFace<CZrImpl_StreamIO>();
    g_spawner = std::move(spawner);
}

void ReleaseLoadOptionsSpawner()
{
    g_spawner.reset();
}
