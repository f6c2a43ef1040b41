/*
 * Parses an FBX file or memory block into a document, and later builds a scene from it. Both
 * Initialize variants lead to Open, which drops the document, takes and warnings of an earlier
 * file, lifts old layouts to the newer one and fills in version, header and takes, so these can be
 * asked for before a scene exists. Import then runs a scene reader over the kept document with a
 * memory budget and a thread count. It releases the document on success, so a further Import needs
 * a new Initialize. Errors go to mStatus, warnings of both stages to mWarnings.
 */
#include <fbx/io/fbx_importer.hpp>

#include "io/fbx6_layout.hpp"
#include "io/scene_reader.hpp"

#include <fbx/document/binary_format.hpp>
#include <fbx/document/reader.hpp>
#include <fbx/io/fbx_io_settings.hpp>

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <thread>

namespace fbx {

namespace {

// Caps the count taken from the machine, while kMaxThreads caps one asked for in the settings.
// With 32 CPUs the default is 8 threads, a setting of 32 gives 32, and a setting of 200 gives 64.
constexpr unsigned kMaxDefaultThreads = 8;
constexpr unsigned kMaxThreads = 64;

// The CPUs this process may run on (a pinned process gets what it was given).
unsigned AvailableCpus()
{
    cpu_set_t set;
    // The call can fail, for instance when the system has more CPUs than the set has room for. The
    // hardware count then serves, raised to 1 because it may be 0 when unknown.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace

FBX_OBJECT_CLASS_IMPL(FbxImporter, FbxObject)

unsigned FbxImporter::ImportThreads() const
{
    // A missing setting, zero and negative numbers all choose the default.
    const int set = mSettings ? mSettings->GetIntProp(kImportThreads, 0) : 0;
    return set >= 1 ? std::min(static_cast<unsigned>(set), kMaxThreads) : std::min(AvailableCpus(), kMaxDefaultThreads);
}

FbxImporter::FbxImporter() = default;
FbxImporter::~FbxImporter() = default;

// The format argument is ignored. Null settings are allowed: thread count and memory budget then
// take their defaults.
bool FbxImporter::Initialize(const char *fileName, int, FbxIOSettings *settings)
{
    mSettings = settings;
    mFileName = fileName ? fileName : "";
    auto source = doc::Source::map(mFileName);
    // Open is not reached on this path, so the old document has to go here; Import checks only for
    // a document and would otherwise build the previous file's scene.
    if (!source) {
        mInitialized = false;
        mDocument.reset();
        mStatus.SetCode(FbxStatus::eFailure, ("Cannot open \"" + mFileName + "\": " + source.error().text()).c_str());
        return false;
    }
    return Open(*source, mFileName);
}

bool FbxImporter::InitializeFromMemory(const void *data, std::size_t size, FbxIOSettings *settings)
{
    mSettings = settings;
    // Messages from Import start with the file name, which is empty for memory input; Open gets
    // its own label instead.
    mFileName.clear();
    return Open(doc::Source::borrow({static_cast<const std::byte *>(data), size}), "memory");
}

// mInitialized turns true only at the very end, so each failure on the way leaves it false.
bool FbxImporter::Open(std::shared_ptr<const doc::Source> source, const std::string &label)
{
    mInitialized = false;
    mDocument.reset();
    mTakes.clear();
    mWarnings.clear();
    mHeader = {};
    mVersion = 0;
    try {
        doc::ReadResult read = doc::readDocument(source);
        // Copied before the document is checked, so a refused file still shows its warnings.
        for (const auto &w : read.warnings)
            mWarnings.push_back(w.text());
        if (!read.document) {
            const bool version = read.error && read.error->code == doc::ErrorCode::Unsupported;
            // A refused version is still told, as callers explain a refusal by it.
            if (version)
                mVersion = static_cast<int>(doc::headerVersion(source->bytes()));
            mStatus.SetCode(version ? FbxStatus::eInvalidFileVersion : FbxStatus::eInvalidFile,
                            (label + ": " + (read.error ? read.error->text() : std::string("unreadable"))).c_str());
            return false;
        }
        // Rewriting older documents first means that the header, take and scene code after this
        // deals with one layout only.
        if (read.document->version() < io::kFirstObjectIdVersion)
            read.document = io::UpgradeFbx6Layout(*read.document, mWarnings);
        mDocument = std::make_unique<const doc::Document>(std::move(*read.document));
        // Read after the upgrade, so this is the version the kept document carries. ReadHeader
        // uses both mVersion and mDocument, which is why they are set before it is called.
        mVersion = static_cast<int>(mDocument->version());
        ReadHeader();
        mTakes = io::ReadTakeInfos(*mDocument);
        // Needs the takes read on the line before.
        mActiveStack = io::ActiveStackName(*mDocument, mTakes);
    } catch (const std::bad_alloc &) {
        mStatus.SetCode(FbxStatus::eInsufficientMemory, (label + ": out of memory while reading").c_str());
        return false;
    }
    mInitialized = true;
    mStatus.Clear();
    return true;
}

void FbxImporter::ReadHeader()
{
    mHeader.mFileVersion = mVersion;
    // No record, no Creator child, no value and a value that is not text all end as an empty
    // string.
    auto creatorOf = [](const doc::Record *r) -> std::string {
        const doc::Record *c = r ? r->child("Creator") : nullptr;
        const doc::Value *v = c ? c->valueAt(0) : nullptr;
        return v ? std::string(v->asString().value_or(std::string_view())) : std::string();
    };
    mHeader.mCreator = creatorOf(mDocument->section("FBXHeaderExtension"));
    // The header extension wins; a Creator directly under the root is used only when that gave
    // nothing.
    if (mHeader.mCreator.empty())
        mHeader.mCreator = creatorOf(&mDocument->root());
}

void FbxImporter::GetFileVersion(int &major, int &minor, int &revision) const
{
    // Thousands are the major number, hundreds the minor and the last two digits the revision:
    // 7300 gives 7, 3, 0.
    major = mVersion / 1000;
    minor = mVersion / 100 % 10;
    revision = mVersion % 100;
}

FbxTakeInfo *FbxImporter::GetTakeInfo(int index)
{
    // The pointer leads into mTakes, so it is valid only until the next Open clears that list.
    return index >= 0 && index < GetAnimStackCount() ? &mTakes[index] : nullptr;
}

bool FbxImporter::Import(FbxScene *scene, bool)
{
    if (!scene) {
        mStatus.SetCode(FbxStatus::eInvalidParameter, "no scene to import into");
        return false;
    }
    if (!mDocument) {
        mStatus.SetCode(FbxStatus::eFailure, "the importer holds no file (Initialize failed or was not called)");
        return false;
    }
    try {
        io::SceneReadInfo info;
        // The budget lives for this call alone, so memory counted in one import does not weigh on
        // the next.
        FbxMemoryBudget budget(mSettings ? mSettings->GetIntProp(kImportMemoryBudget, FbxMemoryBudget::kDefaultBytes)
                                         : FbxMemoryBudget::kDefaultBytes);
        io::SceneReader(*mDocument, *scene, info, budget, ImportThreads()).Read();
        // Appended, as the list already holds the parse warnings from Open.
        mWarnings.insert(mWarnings.end(), info.warnings.begin(), info.warnings.end());
    } catch (const FbxMemoryBudgetExceeded &e) {
        // The document is kept on failure, so Import can be called again, say with a larger
        // budget. Warnings gathered by the reader up to this point are not passed on.
        mStatus.SetCode(FbxStatus::eInsufficientMemory, (mFileName + ": " + e.what()).c_str());
        return false;
    } catch (const std::bad_alloc &) {
        mStatus.SetCode(FbxStatus::eInsufficientMemory, (mFileName + ": out of memory while building the scene").c_str());
        return false;
    }
    // The scene holds copies of everything it needs.
    mDocument.reset();
    mStatus.Clear();
    return true;
}

} // namespace fbx
