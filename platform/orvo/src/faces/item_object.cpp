/*
 * Presents a scene item to modules as a host object that carries two interfaces for any item and
 * up to four more chosen by the item's type. faceBits works out that choice, the constructor pairs
 * each chosen face with its function table, and from later recognises an incoming pointer by those
 * same tables. A call lands in a face class, which reaches its item object through o() and
 * forwards to the scene library. Failures leave either as a returned code or through scene::fail.
 * Related items go out as interfaces obtained from the shared SceneFaces, which also counts the
 * live item objects.
 */
#include "faces/item_object.hpp"

#include "faces/add_channel_object.hpp"
#include "faces/channel_objects.hpp"
#include "faces/member_enumerators.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrItem)
ORVO_HOST_TABLE(IZrStringTag)
ORVO_HOST_TABLE(IZrLocator)
ORVO_HOST_TABLE(IZrTexture)
ORVO_HOST_TABLE(IZrGroupItem)
ORVO_HOST_TABLE(IZrActionClip)

namespace orvo {
namespace {

// A table's address also identifies its face: from compares against it. The constructor and from
// must therefore name the same table for the same face class.
constexpr vt_IZrItem kItemTable = hostTable_IZrItem<ItemFace>();
constexpr vt_IZrStringTag kTagTable = hostTable_IZrStringTag<ItemTagFace>();
constexpr vt_IZrLocator kLocatorTable = hostTable_IZrLocator<LocatorFace>();
constexpr vt_IZrTexture kTextureTable = hostTable_IZrTexture<TextureFace>();
constexpr vt_IZrGroupItem kGroupTable = hostTable_IZrGroupItem<GroupItemFace>();
constexpr vt_IZrActionClip kClipTable = hostTable_IZrActionClip<ActionClipFace>();

int32_t toInt(std::size_t n)
{
    // Host counts are signed 32-bit, so a size above 2147483647 does not fit.
    return static_cast<int32_t>(n);
}

// The object whose face a pointer is, when the face carries one of the item tables.
template <class Impl>
ItemObject *ownerIf(void *iface, const void *table)
{
    // The table test comes before fromInterface and guards the downcast: these tables are private
    // to this file and only the ItemObject constructor installs them.
    return HostObject::implIfTable<Impl>(iface, table) ? static_cast<ItemObject *>(HostObject::fromInterface(iface))
                                                        : nullptr;
}

} // namespace

scene::TransformKind transformKind(int32_t kind)
{
    // Only 0, 1 and 2 reach the cast; -1 or 3 leaves through scene::fail, which is relied on not
    // to return.
    if (kind < 0 || kind > 2)
        scene::fail(ZR_E_INVALID);
    return static_cast<scene::TransformKind>(kind);
}

void writeTransformVector(const scene::ChannelAccess &access, scene::Item &item, scene::TransformKind kind,
                          const double *xyz)
{
    // Must come before the braces below, which read three doubles from the pointer.
    if (!xyz)
        scene::fail(ZR_E_INVALID);
    item.scene().writeVector(item, kind, access, {xyz[0], xyz[1], xyz[2]});
}

unsigned ItemObject::faceBits(const scene::Scene &scene, scene::TypeCode type)
{
    const auto &types = scene.types();
    // The four tests are independent, so bits add up: a type deriving from both locator and group
    // gives 1 | 4 = 5. A type deriving from none gives 0 and keeps just the two common faces.
    unsigned bits = 0;
    if (types.derives(type, types.lookup("locator")))
        bits |= kLocator;
    if (types.derives(type, types.lookup("imageMap")))
        bits |= kTexture;
    if (types.derives(type, types.lookup("group")))
        bits |= kGroup;
    if (types.derives(type, types.lookup("actionclip")))
        bits |= kClip;
    return bits;
}

ItemObject::ItemObject(SceneFaces &faces, scene::Item &item, unsigned bits, bool pooled)
    : faces_(&faces), item_(item), pooled_(pooled)
{
    // lastReleased makes the matching itemObjectGone call, so the two have to stay paired.
    faces.itemObjectMade();
    // The cast to the base gives the address the table's functions run on; o() makes the reverse
    // cast from that address.
    addFace(IID_IZrItem, itemFace_, &kItemTable, static_cast<ItemFace *>(this));
    addFace(IID_IZrStringTag, tagFace_, &kTagTable, static_cast<ItemTagFace *>(this));
    if (bits & kLocator)
        addFace(IID_IZrLocator, locatorFace_, &kLocatorTable, static_cast<LocatorFace *>(this));
    // Leaves before the allocation for plain items and plain locators: bits of 1 return here,
    // while bits of 5 go on and add the group face.
    if (!(bits & (kTexture | kGroup | kClip)))
        return;
    // One block holds all three rare implementations, and those whose bit is clear are simply
    // never added as faces. It has to exist before the lines below take addresses inside it.
    rare_ = std::make_unique<RareFaces>(*this);
    if (bits & kTexture)
        addFace(IID_IZrTexture, rare_->textureFace, &kTextureTable, &rare_->textureImpl);
    if (bits & kGroup)
        addFace(IID_IZrGroupItem, rare_->groupFace, &kGroupTable, &rare_->groupImpl);
    if (bits & kClip)
        addFace(IID_IZrActionClip, rare_->clipFace, &kClipTable, &rare_->clipImpl);
}

ItemObject::~ItemObject() = default;

// The downcast is valid only because the face is a base of an ItemObject. The const_cast lets
// const helpers such as def reach the object through the same accessor.
ItemObject &ItemFace::o() const { return static_cast<ItemObject &>(const_cast<ItemFace &>(*this)); }
ItemObject &ItemTagFace::o() const { return static_cast<ItemObject &>(const_cast<ItemTagFace &>(*this)); }
ItemObject &LocatorFace::o() const { return static_cast<ItemObject &>(const_cast<LocatorFace &>(*this)); }

void ItemObject::lastReleased()
{
    // The faces may go with the last item object: nothing of this one is touched after.
    SceneFaces &faces = *faces_;
    // Pooled storage belongs to the faces, so only the destructor runs here; delete would pass the
    // heap a block it did not supply.
    if (pooled_)
        this->~ItemObject();
    else
        delete this;
    // Goes through the local reference because the member was destroyed with the object, and stays
    // last because the faces may end in this call.
    faces.itemObjectGone();
}

ItemObject *ItemObject::from(void *iface)
{
    if (!iface)
        return nullptr;
    // A module may pass whichever face it holds, so the tables are tried in turn, starting with
    // the two that all items carry. A texture face, for instance, misses three tests and matches
    // the fourth.
    if (auto *o = ownerIf<ItemFace>(iface, &kItemTable))
        return o;
    if (auto *o = ownerIf<ItemTagFace>(iface, &kTagTable))
        return o;
    if (auto *o = ownerIf<LocatorFace>(iface, &kLocatorTable))
        return o;
    if (auto *o = ownerIf<TextureFace>(iface, &kTextureTable))
        return o;
    if (auto *o = ownerIf<GroupItemFace>(iface, &kGroupTable))
        return o;
    return ownerIf<ActionClipFace>(iface, &kClipTable);
}

// --- IZrItem

const scene::ChannelDef &ItemFace::def(int32_t channel) const
{
    // A negative index converts to one no layout reaches, so the item rejects it.
    return o().item().channel(static_cast<std::uint32_t>(channel));
}

uint32_t ItemFace::Type()
{
    return o().item().type();
}

ZrResult ItemFace::TestType(uint32_t type)
{
    // The answer is the result code itself, so callers compare it with ZR_YES.
    return o().scene().isA(o().item(), type) ? ZR_YES : ZR_NO;
}

ZrResult ItemFace::ChannelCount(int32_t *outCount)
{
    outArg(outCount) = toInt(o().item().channelCount());
    return ZR_OK;
}

ZrResult ItemFace::Ident(const char **outIdent)
{
    outArg(outIdent) = o().item().ident();
    return ZR_OK;
}

ZrResult ItemFace::ChannelName(int32_t channel, const char **outName)
{
    // The pointer reaches into the definition's own string and lasts only while that definition
    // and its name stay unchanged.
    outArg(outName) = def(channel).name.c_str();
    return ZR_OK;
}

ZrResult ItemFace::ChannelPackage(int32_t channel, const char **outPackage)
{
    // Looked up first, so a channel index the item rejects leaves the caller's pointer unwritten.
    const scene::ChannelDef &d = def(channel);
    outArg(outPackage) = nullptr;
    // User channels are reported as having no package: the caller gets the null stored above
    // together with ZR_E_NOTFOUND.
    if (d.origin == scene::ChannelOrigin::User)
        return ZR_E_NOTFOUND;
    *outPackage = d.package.c_str();
    return ZR_OK;
}

ZrResult ItemFace::SetName(const char *name)
{
    o().item().setName(textArg(name));
    return ZR_OK;
}

ZrResult ItemFace::Name(const char **outName)
{
    outArg(outName) = o().item().name();
    return ZR_OK;
}

ZrResult ItemFace::ChannelType(int32_t channel, int32_t *outType)
{
    // Integer, Float and String report 1, 2 and 4. An Object channel breaks out of the switch and
    // reports 0, still with ZR_OK.
    switch (def(channel).kind) {
    case scene::ValueKind::Integer: outArg(outType) = 1; return ZR_OK;
    case scene::ValueKind::Float: outArg(outType) = 2; return ZR_OK;
    case scene::ValueKind::String: outArg(outType) = 4; return ZR_OK;
    case scene::ValueKind::Object: break;
    }
    outArg(outType) = 0;
    return ZR_OK;
}

ZrResult ItemFace::ChannelVectorMode(int32_t channel, int32_t *outMode, int32_t *outComponent)
{
    const scene::ChannelDef &d = def(channel);
    // The enumerator goes out by its number, so renumbering the scene's vector modes would change
    // what modules receive.
    outArg(outMode) = static_cast<int32_t>(d.vectorMode);
    outArg(outComponent) = d.component;
    return ZR_OK;
}

ZrResult ItemFace::Parent(void **outParent)
{
    // Cleared before the lookup, so an item without a parent answers null along with
    // ZR_E_NOTFOUND.
    outArg(outParent) = nullptr;
    scene::Item *parent = o().item().parent();
    if (!parent)
        return ZR_E_NOTFOUND;
    *outParent = o().faces().itemInterface(*parent);
    return ZR_OK;
}

ZrResult ItemFace::SetParent(void *parent)
{
    o().item().setParent(o().faces().itemOrNull(parent));
    return ZR_OK;
}

ZrResult ItemFace::SubCount(int32_t *outCount)
{
    outArg(outCount) = toInt(o().item().children().size());
    return ZR_OK;
}

ZrResult ItemFace::SubByIndex(int32_t index, void **outChild)
{
    outArg(outChild) = nullptr;
    const auto &children = o().item().children();
    // The sign is tested before the conversion to an unsigned size. With three children, 0 to 2
    // are valid and 3 returns ZR_E_OUTOFRANGE with a null child.
    if (index < 0 || static_cast<std::size_t>(index) >= children.size())
        return ZR_E_OUTOFRANGE;
    *outChild = o().faces().itemInterface(*children[static_cast<std::size_t>(index)]);
    return ZR_OK;
}

ZrResult ItemFace::ChannelAdd(void **outAddChannel)
{
    // Nothing here keeps the new object, so its lifetime rests with the caller that receives the
    // interface.
    outArg(outAddChannel) = (new AddChannelObject(o().faces(), o().item()))->primaryInterface();
    return ZR_OK;
}

ZrResult ItemFace::Context(void **outScene)
{
    outArg(outScene) = o().faces().sceneInterface();
    return ZR_OK;
}

const char *ItemFace::GetTag(uint32_t tagType)
{
    // Returns the text directly with no result code; ItemTagFace::Get makes the same lookup but
    // passes it through tagGet.
    return o().item().tag(tagType);
}

ZrResult ItemFace::ChannelLookup(const char *name, int32_t *outChannel)
{
    std::uint32_t index = 0;
    // An unknown name leaves -1 in the output, which no valid channel index can equal.
    outArg(outChannel) = -1;
    if (!o().item().findChannel(textArg(name), index))
        return ZR_E_NOTFOUND;
    *outChannel = static_cast<int32_t>(index);
    return ZR_OK;
}

ZrResult ItemFace::ChannelHints(int32_t channel, const ZrTextHint **outHints)
{
    outArg(outHints) = o().faces().hintTable(def(channel));
    return ZR_OK;
}

ZrResult ItemFace::PackageAdd(const char *package)
{
    // A package the type registry already knows is added straight from its definition.
    if (const scene::Package *known = o().scene().types().package(textArg(package))) {
        o().scene().addPackage(o().item(), *known);
        return ZR_OK;
    }
    // An unknown package must be provided by the faces before the item can take it by name, so
    // these two calls keep this order. The name has already passed textArg above.
    o().faces().providePackage(package);
    o().scene().addPackage(o().item(), package);
    return ZR_OK;
}

ZrResult ItemFace::PackageTest(const char *package)
{
    return o().item().hasPackage(textArg(package)) ? ZR_YES : ZR_NO;
}

// --- IZrStringTag

ZrResult ItemTagFace::Get(uint32_t tagType, const char **outText)
{
    return tagGet(o().item().tag(tagType), outText);
}

ZrResult ItemTagFace::Set(uint32_t tagType, const char *text)
{
    o().item().setTag(tagType, textArg(text));
    return ZR_OK;
}

ZrResult ItemTagFace::Count(int32_t *outCount)
{
    outArg(outCount) = toInt(o().item().tags().size());
    return ZR_OK;
}

ZrResult ItemTagFace::ByIndex(int32_t index, uint32_t *outTagType, const char **outText)
{
    return tagByIndex(o().item().tags(), index, outTagType, outText);
}

// --- IZrLocator

int32_t LocatorFace::Visible(void *evaluatedRead)
{
    // The scene's answer is turned round: a visible item gives 0 and any other gives 1, so the
    // value does not read as a boolean.
    return o().scene().visible(o().item(), ChannelsObject::accessOf(evaluatedRead)) ? 0 : 1;
}

ZrResult LocatorFace::GetTransformItem(int32_t kind, void **outItem)
{
    outArg(outItem) = nullptr;
    scene::Item *item = o().scene().transformItem(o().item(), transformKind(kind));
    // Nothing is created for a kind the locator lacks; AddTransformItem is the call that makes
    // one.
    if (!item)
        return ZR_E_NOTFOUND;
    *outItem = o().faces().itemInterface(*item);
    return ZR_OK;
}

ZrResult LocatorFace::AddTransformItem(int32_t kind, void **outItem, void *)
{
    scene::Item &item = o().scene().addTransformItem(o().item(), transformKind(kind));
    // The output is optional, and the interface is requested only when wanted, since otherwise
    // nobody would hold it to release it.
    if (outItem)
        *outItem = o().faces().itemInterface(item);
    return ZR_OK;
}

ZrResult LocatorFace::SetTransformVector(void *channelWrite, int32_t kind, const double *xyz)
{
    // Braced values are evaluated left to right, so outArg sees the pointer before xyz[1] and
    // xyz[2] are read.
    const scene::Vec3 value{outArg(xyz), xyz[1], xyz[2]};
    o().scene().setTransformVector(o().item(), ChannelsObject::accessOf(channelWrite), transformKind(kind), value);
    return ZR_OK;
}

ZrResult LocatorFace::addWithVector(void *write, int32_t kind, const double *xyz, void **outItem)
{
    const scene::ChannelAccess &access = ChannelsObject::accessOf(write);
    // Converted before the item is added, so a kind such as 3 fails without leaving a new
    // transform item behind.
    const scene::TransformKind k = transformKind(kind);
    scene::Item &item = o().scene().addTransformItem(o().item(), k);
    writeTransformVector(access, item, k, xyz);
    if (outItem)
        *outItem = o().faces().itemInterface(item);
    return ZR_OK;
}

ZrResult LocatorFace::AddTransformItemA(void *write, int32_t kind, const double *xyz, void **outItem, void *)
{
    // The four lettered entries behave alike: each ignores its last argument and shares
    // addWithVector.
    return addWithVector(write, kind, xyz, outItem);
}

ZrResult LocatorFace::AddTransformItemB(void *write, int32_t kind, const double *xyz, void **outItem, void *)
{
    return addWithVector(write, kind, xyz, outItem);
}

ZrResult LocatorFace::AddTransformItemC(void *write, int32_t kind, const double *xyz, void **outItem, void *)
{
    return addWithVector(write, kind, xyz, outItem);
}

ZrResult LocatorFace::AddTransformItemD(void *write, int32_t kind, const double *xyz, void **outItem, void *)
{
    return addWithVector(write, kind, xyz, outItem);
}

ZrResult LocatorFace::WorldTransform(void *channelRead, double *rows4x4)
{
    const scene::Matrix4 world = ChannelsObject::ownerOf(channelRead).worldMatrix(o().item());
    double *out = &outArg(rows4x4);
    // Stores the matrix row by row, so element (r, c) lands at r * 4 + c and the caller needs room
    // for 16 doubles. Row 3, column 0 goes to index 12.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = world.m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    return ZR_OK;
}

ZrResult LocatorFace::Transform(void *evaluatedRead, void *a, void *b)
{
    // The full matrix goes into a local first because a and b are each optional and take only part
    // of it.
    double world[16];
    const ZrResult rc = WorldTransform(evaluatedRead, world);
    if (ZR_FAILED(rc))
        return rc;
    // Repacks the upper-left 3x3 from rows of four to rows of three: row 1, column 2 moves from
    // world[6] to rows[5].
    if (auto *rows = static_cast<double *>(a))
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rows[r * 3 + c] = world[r * 4 + c];
    // The position is the fourth row, world[12] to world[14]; world[15] is left out.
    if (auto *position = static_cast<double *>(b))
        for (int c = 0; c < 3; ++c)
            position[c] = world[12 + c];
    return ZR_OK;
}

// --- IZrTexture

ZrResult TextureFace::Locator(void **outLocator)
{
    outArg(outLocator) = nullptr;
    scene::Item *locator = o().scene().textureLocator(o().item());
    if (!locator)
        return ZR_E_NOTFOUND;
    *outLocator = o().faces().itemInterface(*locator);
    return ZR_OK;
}

ZrResult TextureFace::SetLocator(void *locator)
{
    o().scene().setTextureLocator(o().item(), o().faces().itemOf(locator));
    return ZR_OK;
}

ZrResult TextureFace::locatorChannel(const char *name, double time, int32_t *out)
{
    // The named channel is read on the texture's locator, not on the image map itself. Without a
    // locator the output stays 0 and the call returns ZR_E_NOTFOUND.
    outArg(out) = 0;
    scene::Item *locator = o().scene().textureLocator(o().item());
    if (!locator)
        return ZR_E_NOTFOUND;
    *out = o().scene().channels(scene::Action::Evaluated, time).readInt(*locator, o().scene().channelIndex(*locator, name));
    return ZR_OK;
}

ZrResult TextureFace::ProjectionType(double time, int32_t *outType)
{
    return locatorChannel("projType", time, outType);
}

ZrResult TextureFace::ProjectionAxis(double time, int32_t *outAxis)
{
    return locatorChannel("projAxis", time, outAxis);
}

ZrResult TextureFace::SetImage(void *clip)
{
    o().scene().setTextureImage(o().item(), o().faces().itemOf(clip));
    return ZR_OK;
}

const char *TextureFace::ImageName()
{
    return o().scene().imageName(o().item());
}

ZrResult TextureFace::SetEffect(const char *effect)
{
    scene::Item &item = o().item();
    // Edits go to the setup action and take no time, whereas the projection getters read evaluated
    // values at a given time.
    o().scene().channels(scene::Action::Setup).writeString(item, o().scene().channelIndex(item, "effect"), textArg(effect));
    return ZR_OK;
}

// --- IZrGroupItem

ZrResult GroupItemFace::Enumerator(void **outEnumerator)
{
    // The enumerator takes its own reference to this group, so it does not depend on the caller
    // keeping the item interface.
    outArg(outEnumerator) = (new GroupEnumeratorObject(o().faces(), o().item()))->primaryInterface();
    return ZR_OK;
}

// --- IZrActionClip

int32_t ActionClipFace::evaluated(const char *channel) const
{
    // Reads the evaluated value at the scene's current time, so the answer can change as that time
    // moves.
    const scene::Item &item = o().item();
    return o().scene().channels(scene::Action::Evaluated, o().scene().currentTime())
        .readInt(item, o().scene().channelIndex(item, channel));
}

int32_t ActionClipFace::Enabled()
{
    // Any non-zero channel value counts as enabled: 5 and -1 both answer 1.
    return evaluated("enable") != 0 ? 1 : 0;
}

int32_t ActionClipFace::Active()
{
    return evaluated("active") != 0 ? 1 : 0;
}

ZrResult ActionClipFace::SetActive(int32_t active)
{
    scene::Item &item = o().item();
    // Stores exactly 0 or 1 in the setup action. Active reads the evaluated value, which need not
    // be the number written here.
    o().scene().channels(scene::Action::Setup).writeInt(item, o().scene().channelIndex(item, "active"), active ? 1 : 0);
    return ZR_OK;
}

} // namespace orvo
