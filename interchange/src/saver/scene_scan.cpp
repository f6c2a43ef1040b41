// The scan before the save: root items, IK items, deform groups, masks and world matrices.
#include "fbx_saver.hpp"
#include "saver_visitors.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/id4.hpp>
#include <zrsdk/visitor.hpp>
#include <zrsdk/item_selection.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using namespace fbx;

namespace {

// The alias tables are searched as case-sensitive substrings, so a short entry also covers the
// longer names that contain it: "RotationOff" matches both "RotationOffset" and
// "ArmRotationOff_1". A very short new alias would therefore catch unrelated item names.
const char *const kRotationOffsetAliases[] = {"RotationOffset", "RotationOff", "RotOffset", "RotOff"};
const char *const kRotationPivotAliases[] = {"RotationPivot", "RotationPiv", "RotationPvt",
                                             "RotPivot",      "RotPiv",      "RotPvt"};
const char *const kScalingOffsetAliases[] = {"ScalingOffset", "ScalingOff", "ScaleOffset",
                                             "ScaleOff",      "SclOffset",  "SclOff"};
const char *const kScalingPivotAliases[] = {"ScalingPivot", "ScalingPiv", "ScalingPvt", "ScalePivot", "ScalePiv",
                                            "ScalePvt",     "SclPivot",   "SclPiv",     "SclPvt"};

template <std::size_t N>
bool NameHasAlias(const char *name, const char *const (&aliases)[N])
{
    // strstr must not be given a null pointer, so an item without a name matches no alias.
    if (!name)
        return false;
    return std::any_of(std::begin(aliases), std::end(aliases),
                       [name](const char *alias) { return std::strstr(name, alias) != nullptr; });
}

bool Contains(const std::vector<HostItem> &items, HostItem item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

Matrix4 Identity()
{
    // The empty braces zero the matrix, which leaves only the diagonal to be written.
    Matrix4 m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1.0;
    return m;
}

} // namespace

// Returns a copy, so the text does not depend on the local wrapper. An item that cannot be wrapped
// or has no name gives an empty string, which lets callers log the result or use it as a key
// without a null test.
std::string FbxSaver::NameOf(HostItem item) const
{
    CZrUser_Item wrapped;
    const char *name = nullptr;
    if (!wrapped.SetFrom(item) || ZR_FAILED(wrapped.Name(&name)) || !name)
        return std::string();
    return name;
}

bool FbxSaver::IsItemOf(HostItem item, uint32_t type) const
{
    CZrUser_Item wrapped;
    return wrapped.SetFrom(item) && wrapped.IsA(type);
}

// Evaluates the item as a locator through the given channel read and copies the 16 values row by
// row, so row 3 of the result takes values 12 to 15. On failure it returns false and leaves the
// output untouched, so the caller must choose its own fallback.
bool FbxSaver::WorldMatrix(const CZrUser_Item &item, const CZrUser_ChannelRead &access, FbxAMatrix &out)
{
    CZrUser_Locator locator;
    double rows[16];
    if (!locator.SetFrom(item.RawPointer()) || !access.IsSet() ||
        ZR_FAILED(locator.WorldTransform(access.RawPointer(), rows)))
        return false;
    for (int r = 0; r < 4; ++r)
        out[r] = FbxVector4(rows[r * 4], rows[r * 4 + 1], rows[r * 4 + 2], rows[r * 4 + 3]);
    return true;
}

// Sorts one item into the lists that the rest of the save works from. The IK and replicator tests
// stand alone, while deform group, mask, locator and action clip form one chain in which the first
// matching type wins. A type code of zero switches its test off.
void FbxSaver::ScanItem(const CZrUser_Item &item)
{
    HostItem raw = item.RawPointer();
    if (typeIkFullBody && item.IsA(typeIkFullBody)) {
        log.LogDetail("IKSolver:%s", NameOf(raw).c_str());
        CZrUser_Item parent;
        // The solver's parent is recorded, not the solver itself. ScanScene later walks down from
        // that parent to collect the IK items, so a solver without a parent adds nothing.
        if (item.GetParent(parent)) {
            ikRoots.push_back(parent.RawPointer());
            log.LogDetail("IK root:%s", NameOf(parent.RawPointer()).c_str());
        }
    }
    if (typeReplicator && item.IsA(typeReplicator))
        log.LogDetail("Replicator:%s", NameOf(raw).c_str());

    if (typeDeformGroup && item.IsA(typeDeformGroup)) {
        void *rawDeformer = nullptr;
        CZrUser_GroupDeformer deformer;
        // The deformer comes from the evaluated channel read. Without the service or that read it
        // stays unset, the member count is then 0, and the loop below never reaches its use of the
        // service.
        if (deformerService && evalRead.IsSet() &&
            ZR_SUCCEEDED((*deformerService)->GroupDeformer(deformerService, raw, evalRead.RawPointer(), &rawDeformer)))
            deformer.TakeFrom(rawDeformer);
        const int32_t members = deformer.IsSet() ? deformer.ItemCount() : 0;
        for (int32_t i = 0; i < members; ++i) {
            CZrUser_Item member, bound;
            void *rawBound = nullptr;
            if (!deformer.GetItem(i, member) ||
                ZR_FAILED((*deformerService)->InfluenceLocator(deformerService, member.RawPointer(), &rawBound)) ||
                !bound.TakeFrom(rawBound))
                continue;
            const std::string name = NameOf(bound.RawPointer());
            FbxAMatrix world;
            // Identity is the fallback: a bound item whose world transform cannot be read still
            // gets an entry under its name, along with an error in the log.
            Matrix4 matrix = Identity();
            if (WorldMatrix(bound, evalRead, world)) {
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        matrix[r][c] = world[r][c];
            } else {
                log.LogError("Failed to obtain locator for item:%s", name.c_str());
            }
            scanMatrices.emplace(name, matrix);
        }
        // The group is recorded even when no deformer could be obtained. ScanScene uses an empty
        // list as its sign that the groups have not been scanned yet, and AddSkinJointRoots walks
        // this list.
        deformGroups.push_back(raw);
    } else if (typeMask && item.IsA(typeMask)) {
        // Only an enabled mask with a readable tag is kept. The conditions must stay in this
        // order, because one variable holds the channel index of "enable" until its value is read
        // and is then reused for "ptag".
        int32_t channel = -1, enabled = 0;
        const char *tag = nullptr;
        if (setupRead.IsSet() && ZR_SUCCEEDED(item.ChannelLookup("enable", &channel)) && channel >= 0 &&
            ZR_SUCCEEDED(setupRead.Integer(raw, channel, &enabled)) && enabled &&
            ZR_SUCCEEDED(item.ChannelLookup("ptag", &channel)) && channel >= 0 &&
            ZR_SUCCEEDED(setupRead.String(raw, channel, &tag)) && tag)
            masksByTag.emplace(tag, raw);
    } else if (typeLocator && item.IsA(typeLocator)) {
        FbxAMatrix world;
        // Unlike a bound item of a deform group, a plain locator whose transform cannot be read
        // gets no entry at all.
        if (WorldMatrix(item, evalRead, world)) {
            Matrix4 matrix{};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    matrix[r][c] = world[r][c];
            scanMatrices.emplace(NameOf(raw), matrix);
        }
    } else if (typeActionclip && item.IsA(typeActionclip)) {
        CZrLoc_ActionClip clip;
        const bool has = clip.SetFrom(raw);
        log.LogDetail("Action:%s active:%d enabled:%d", NameOf(raw).c_str(), has ? clip.Active() : 0,
                      has ? clip.Enabled() : 0);
    }
}

// Collects the root items by export type, then the actor and the IK hierarchies. Type 0 walks the
// whole scene, type 1 takes each selected item as a root, and type 2 takes the selected items
// whose parent is not selected, plus the roots that skinned meshes need.
void FbxSaver::ScanScene()
{
    rootItems.clear();
    // Types 1 and 2 pass only selected items to ScanItem, so masks and deform groups outside the
    // selection would be missed. These scans by type fetch them first, and they have to precede
    // the switch because AddSkinJointRoots reads the deform groups there.
    if (options.geometry && (options.exportType == 1 || options.exportType == 2)) {
        if (options.materials && meshExport.materialTags.empty()) {
            ScanStart("mask");
            while (ScanNext()) {
                CZrUser_Item item;
                if (GetItemObject(item))
                    ScanItem(item);
            }
        }
        // The groups are fetched only when none are held, since ScanItem appends and a repeated
        // scan would list each group twice.
        if (deformGroups.empty()) {
            ScanStart("deformGroup");
            while (ScanNext()) {
                CZrUser_Item item;
                if (GetItemObject(item))
                    ScanItem(item);
            }
        }
    }

    switch (options.exportType) {
    case 0:
        ScanStart(nullptr);
        while (ScanNext()) {
            CZrUser_Item item;
            if (!GetItemObject(item))
                continue;
            ScanItem(item);
            CZrUser_Item parent;
            // Every item of the scene is scanned, but only a locator without a parent becomes a
            // root. Other parentless items are seen by ScanItem and go no further here.
            if (!item.GetParent(parent) && typeLocator && item.IsA(typeLocator)) {
                rootItems.push_back(item.RawPointer());
                const char *name = ItemName();
                log.LogDetail("Root item:%s\n", name ? name : "");
            }
        }
        break;
    case 1: {
        auto *selection = GetGlobalService<vt_IZrSelectionService>();
        // Leaving the switch early skips only the selection: the actor scan and the IK walk below
        // still run, with no roots added by this case.
        if (!selection)
            break;
        const uint32_t itemType = (*selection)->LookupType(selection, "item");
        void *rawTranslation = nullptr;
        CZrUser_ItemPacketTranslation translation;
        if (ZR_FAILED((*selection)->AllocatePacketTranslation(selection, "item", &rawTranslation)) ||
            !translation.TakeFrom(rawTranslation))
            break;
        void *packet = nullptr;
        // Passing the previous handle back steps to the next selected item, and a null handle
        // starts the walk. The step sits in the loop header, so the continue statements in the
        // body still advance.
        for (void *handle = (*selection)->Next(selection, nullptr, itemType, &packet); handle;
             handle = (*selection)->Next(selection, handle, itemType, &packet)) {
            void *rawItem = nullptr;
            CZrUser_Item item;
            if (ZR_FAILED(translation.Item(packet, &rawItem)) || !item.TakeFrom(rawItem))
                continue;
            // The scene item can itself be part of the selection, but it is not something to
            // export as a root.
            if (typeScene && item.IsA(typeScene))
                continue;
            log.LogDetail("   %s", NameOf(item.RawPointer()).c_str());
            ScanItem(item);
            rootItems.push_back(item.RawPointer());
        }
        break;
    }
    case 2: {
        CZrItemSelection selection;
        std::vector<CZrUser_Item> selected;
        selection.GetList(selected);
        std::vector<CZrUser_Item> kept;
        // Scene items are removed before the loop below, so that a selected scene item cannot
        // count as a selected parent there.
        for (CZrUser_Item &item : selected)
            if (!(typeScene && item.IsA(typeScene)))
                kept.push_back(item);
        for (const CZrUser_Item &item : kept) {
            ScanItem(item);
            CZrUser_Item parent;
            if (item.GetParent(parent)) {
                // A selected child is left to its selected parent: with A above B and both
                // selected, only A becomes a root. The parent may also be a root already through
                // the joints of an earlier mesh, which makes a second entry for the child
                // needless.
                const bool parentSelected = std::any_of(kept.begin(), kept.end(),
                                                        [&](const CZrUser_Item &other) { return other.IsSame(parent); });
                if (!parentSelected && !Contains(rootItems, parent.RawPointer()))
                    rootItems.push_back(item.RawPointer());
            } else {
                rootItems.push_back(item.RawPointer());
            }
            // This runs inside the loop, so the joint roots found for one mesh are already in the
            // list when the next selected item is tested.
            AddSkinJointRoots(item);
        }
        break;
    }
    default:
        break;
    }

    log.LogDetail("Scanning finished, rootItems:%d", static_cast<int>(rootItems.size()));
    for (HostItem root : rootItems)
        log.LogDetail("Root item:%s\n", NameOf(root).c_str());

    // The IK walk below can start only after the switch, because ScanItem fills the IK roots while
    // the items are visited.
    ScanActor();

    for (HostItem root : ikRoots) {
        log.LogDetail("Processing IK root:%s", NameOf(root).c_str());
        // The root belongs to the IK items too. The queue then covers its whole subtree breadth
        // first: children are recorded when their parent is taken from the front, and appended to
        // have their own children visited.
        ikItems.insert(root);
        std::deque<CZrUser_Item> queue;
        CZrUser_Item first;
        if (first.SetFrom(root))
            queue.push_back(first);
        while (!queue.empty()) {
            CZrUser_Item current = queue.front();
            queue.pop_front();
            int32_t count = 0;
            // An item whose children cannot be counted ends its own branch only; the rest of the
            // queue is still processed.
            if (ZR_FAILED(current.SubCount(&count)))
                continue;
            for (int32_t i = 0; i < count; ++i) {
                CZrUser_Item child;
                if (!current.GetSubItem(i, child))
                    continue;
                ikItems.insert(child.RawPointer());
                if (typeLocator && child.IsA(typeLocator) && child.PackageTest("ik.joint") == ZR_OK)
                    log.LogDetail("   IK joint:%s", NameOf(child.RawPointer()).c_str());
                queue.push_back(child);
            }
        }
    }
}

// A selected skinned mesh brings the hierarchy of the joints it binds, below their parents.
void FbxSaver::AddSkinJointRoots(const CZrUser_Item &item)
{
    if (!options.geometry || !deformerService || !setupRead.IsSet())
        return;
    int32_t channel = -1;
    void *rawMesh = nullptr;
    CZrUser_Mesh mesh;
    // An item without a readable mesh channel is no skinned mesh, so it leaves the roots as they
    // are.
    if (ZR_FAILED(item.ChannelLookup("mesh", &channel)) || channel < 0 ||
        ZR_FAILED(setupRead.ValueObject(item.RawPointer(), channel, &rawMesh)) || !mesh.TakeFrom(rawMesh))
        return;
    CZrUser_GroupDeformer deformer;
    for (HostItem group : deformGroups) {
        const int32_t deformed = (*deformerService)->DeformerCount(deformerService, group);
        for (int32_t i = 0; i < deformed; ++i) {
            void *rawTarget = nullptr;
            CZrUser_Item target;
            // The groups hold no direct link back from a mesh, so each group's deformed items are
            // compared with this one until the groups that deform it are found.
            if (ZR_FAILED((*deformerService)->DeformerByIndex(deformerService, group, i, &rawTarget)) ||
                !target.TakeFrom(rawTarget) || !target.IsSame(item))
                continue;
            void *rawDeformer = nullptr;
            if (evalRead.IsSet() &&
                ZR_SUCCEEDED((*deformerService)->GroupDeformer(deformerService, group, evalRead.RawPointer(), &rawDeformer)))
                deformer.TakeFrom(rawDeformer);
        }
    }
    if (!deformer.IsSet())
        return;
    // The set removes joints bound more than once and answers quickly whether a joint's parent is
    // bound too. It is ordered by pointer, so the roots added below follow no hierarchy order.
    std::set<HostItem> joints;
    std::vector<CZrUser_Item> held;   // keeps the joints' references while the set names them
    for (int32_t i = 0; i < deformer.ItemCount(); ++i) {
        CZrUser_Item member, bound;
        void *rawBound = nullptr;
        if (!deformer.GetItem(i, member) ||
            (*deformerService)->InfluenceLocator(deformerService, member.RawPointer(), &rawBound) != ZR_OK ||
            !bound.TakeFrom(rawBound))
            continue;
        joints.insert(bound.RawPointer());
        held.push_back(bound);
    }
    for (HostItem joint : joints) {
        CZrUser_Item wrapped, parent;
        if (!wrapped.SetFrom(joint))
            continue;
        if (wrapped.GetParent(parent)) {
            // Only the tops of the bound chains matter. If Hips, Spine and Chest are all bound and
            // Hips sits under Rig, Spine and Chest are skipped and Rig is added. Two top joints
            // under the same parent add it once.
            if (!joints.count(parent.RawPointer()) && !Contains(rootItems, parent.RawPointer()))
                rootItems.push_back(parent.RawPointer());
        } else if (!Contains(rootItems, joint)) {
            rootItems.push_back(joint);
        }
    }
}

// Rebuilds the actor's data from a group: its items, its actions and a channel count. Everything
// is cleared first, so repeated calls do not accumulate and an early return leaves the lists
// empty.
void ActorData::Scan(const CZrUser_Item &groupItem, FbxLogMsg &)
{
    group.Clear();
    items.clear();
    actions.clear();
    channelCount = 0;
    group.SetFrom(groupItem.RawPointer());
    CZrUser_GroupItem face;
    CZrUser_GroupEnumerator members;
    void *raw = nullptr;
    if (!face.SetFrom(groupItem.RawPointer()) || ZR_FAILED(face.Enumerator(&raw)) || !members.TakeFrom(raw))
        return;
    auto *service = GetGlobalService<vt_IZrSceneService>();
    // A type that cannot be looked up yields 0, so a missing scene service does not stop the scan.
    auto typeOf = [service](const char *name) {
        uint32_t code = 0;
        if (!service || ZR_FAILED((*service)->ItemTypeLookup(service, name, &code)))
            return uint32_t{0};
        return code;
    };
    // Both visitors share this set, which keeps each pointer once. It is copied to the items only
    // after both passes, and its order is unspecified.
    std::unordered_set<void *> found;
    GroupItemVisitor itemVisitor(members, typeOf("actionclip"), found, actions);
    // The two passes differ in the mode given to the enumerator: 1 goes with the item visitor, 2
    // with the channel visitor.
    VisitWith(itemVisitor, [&](void *visitor) { return members.Enumerate(visitor, 1); });
    GroupChanVisitor channelVisitor(members, found,
                                    {typeOf("translation"), typeOf("rotation"), typeOf("scale")});
    VisitWith(channelVisitor, [&](void *visitor) { return members.Enumerate(visitor, 2); });
    items.assign(found.begin(), found.end());
    channelCount = channelVisitor.channelCount;
}

// Goes through the groups linked to the scene item and scans the first one whose type tag is
// exactly "actor". It returns right after that, so later actors are not read.
void FbxSaver::ScanActor()
{
    int32_t links = 0;
    if (!currentGroups.IsSet() || !sceneItem.IsSet() ||
        ZR_FAILED(currentGroups.CountA(sceneItem.RawPointer(), &links)))
        return;
    for (int32_t i = 0; i < links; ++i) {
        void *raw = nullptr;
        CZrUser_Item linked;
        if (ZR_FAILED(currentGroups.ByIndexA(sceneItem.RawPointer(), i, &raw)) || !linked.TakeFrom(raw))
            continue;
        // The tag is asked for only on groups; anything else gets a null kind and is skipped
        // before the string comparison.
        const char *kind = typeGroup && linked.IsA(typeGroup) ? linked.GetTag(ZR_ID4('G', 'T', 'Y', 'P')) : nullptr;
        if (!kind || std::strcmp(kind, "actor") != 0)
            continue;
        actor.Scan(linked, log);
        log.LogDetail("---   Actor:%s actions:%d items:%d chans:%d", NameOf(linked.RawPointer()).c_str(),
                      static_cast<int>(actor.actions.size()), static_cast<int>(actor.items.size()),
                      actor.channelCount);
        return;
    }
}

// Maps the locator's stack of transform items to FBX's transform slots by stack index, counts
// driven channels, and clears the simple flag when the stack's order or contents do not fit. ZR_OK
// only means that the stack was examined; the verdict is in the info.
ZrResult FbxSaver::ScanTransforms(const CZrUser_Item &item, XformInfo &info)
{
    info = XformInfo{};
    CZrUser_Locator locator;
    if (!locator.SetFrom(item.RawPointer())) {
        log.LogDetail("   !!! No locator !!!");
        return ZR_E_NOTFOUND;
    }
    CZrUser_Item own[3];   // scale, rotation, translation by kind
    for (int32_t kind = 0; kind < 3; ++kind) {
        void *raw = nullptr;
        if (ZR_SUCCEEDED(locator.GetTransformItem(kind, &raw)))
            own[kind].TakeFrom(raw);
    }
    // A negative channel index, a missing link graph and a failed query all count as no links, so
    // callers need no checks of their own.
    auto linkCount = [this](HostItem target, int32_t channel) {
        int32_t links = 0;
        if (channel < 0 || !chanLinks.IsSet() || ZR_FAILED(chanLinks.LinkCount(target, channel, &links)))
            return 0;
        return links;
    };
    // The order here fixes the meaning of each slot in the link counts, so it must stay in step
    // with the code that reads them.
    const int32_t matrixChannels[6] = {chanWposMatrix, chanWrotMatrix, chanWsclMatrix,
                                       chanWorldMatrix, chanLocalMatrix, chanParentMatrix};
    for (int k = 0; k < 6; ++k)
        info.matrixLinks[k] = linkCount(item.RawPointer(), matrixChannels[k]);

    // Counts channels, not links: a channel with three links raises the counter by one. The owner
    // name only selects the wording of the log line.
    auto countDriven = [&](const CZrUser_Item &target, const char *owner, int32_t &counter) {
        int32_t channels = 0;
        if (ZR_FAILED(target.ChannelCount(&channels)))
            return;
        for (int32_t c = 0; c < channels; ++c) {
            if (linkCount(target.RawPointer(), c) == 0)
                continue;
            ++counter;
            const char *channelName = nullptr;
            target.ChannelName(c, &channelName);
            if (owner)
                log.LogDetail("   Driven xform channel:%s.%s", owner, channelName ? channelName : "");
            else
                log.LogDetail("   Driven channel:%s", channelName ? channelName : "");
        }
    };
    countDriven(item, nullptr, info.drivenChannels);

    std::vector<CZrUser_Item> stack;
    int32_t count = 0;
    if (xfrmCore.IsSet() && ZR_SUCCEEDED(xfrmCore.CountB(item.RawPointer(), &count)))
        for (int32_t i = 0; i < count; ++i) {
            void *raw = nullptr;
            CZrUser_Item transform;
            if (ZR_SUCCEEDED(xfrmCore.ByIndexB(item.RawPointer(), i, &raw)))
                transform.TakeFrom(raw);
            // An entry that could not be fetched is pushed unset on purpose. Dropping it would
            // shift the later items, and the recorded indices would no longer match their
            // positions in the transform graph.
            stack.push_back(transform);
        }
    const int32_t n = static_cast<int32_t>(stack.size());
    for (const CZrUser_Item &transform : stack)
        if (transform.IsSet())
            countDriven(transform, NameOf(transform.RawPointer()).c_str(), info.drivenXformChannels);

    int32_t lastScale = -1, scales = 0, firstRotation = -1, lastRotation = -1, rotations = 0;
    int32_t firstPlain = -1, plains = 0, nonZeroTransforms = 0, shears = 0;
    for (int32_t i = 0; i < n; ++i) {
        const CZrUser_Item &transform = stack[i];
        if (!transform.IsSet())
            continue;
        const std::string nameText = NameOf(transform.RawPointer());
        const char *name = nameText.c_str();
        if (typeScale && transform.IsA(typeScale)) {
            if (own[0].IsSet() && own[0].IsSame(transform))
                info.scaleIndex = i;
            lastScale = i;
            ++scales;
        } else if (typeRotation && transform.IsA(typeRotation)) {
            if (firstRotation < 0)
                firstRotation = i;
            // The stack applies its items first to last: a rotation applied before the own one
            // is FBX's (inverted) post-rotation, one applied after it the pre-rotation.
            if (own[1].IsSet()) {
                // With rotations at 1, 2 and 3 and the locator's own at 2, index 1 becomes the
                // post-rotation, 2 the rotation and 3 the pre-rotation. The test against -1 tells
                // whether the own one has been passed yet.
                if (own[1].IsSame(transform))
                    info.rotationIndex = i;
                else if (info.rotationIndex == -1)
                    info.postRotationIndex = i;
                else
                    info.preRotationIndex = i;
            }
            lastRotation = i;
            ++rotations;
        } else if (typeTranslation && transform.IsA(typeTranslation)) {
            if (own[2].IsSet() && own[2].IsSame(transform))
                info.translationIndex = i;
            int32_t locals = 0;
            if (!xfrmLocal.IsSet() || ZR_FAILED(xfrmLocal.CountA(transform.RawPointer(), &locals)))
                locals = 0;
            bool ended = false;
            // The name decides the slot, and the first matching table wins. Offsets are marked as
            // ended and so never count as plain translations, while pivots still can.
            if (NameHasAlias(name, kRotationOffsetAliases)) {
                info.rotationOffsetIndex = i;
                ended = true;
            } else if (NameHasAlias(name, kRotationPivotAliases)) {
                info.rotationPivotIndex = i;
            } else if (NameHasAlias(name, kScalingOffsetAliases)) {
                info.scalingOffsetIndex = i;
                ended = true;
            } else if (NameHasAlias(name, kScalingPivotAliases)) {
                info.scalingPivotIndex = i;
            }
            // A plain translation is one that is no offset and has no entries in the local graph.
            // The first position and the number of these feed the checks after the loop.
            if (!ended && locals == 0) {
                if (firstPlain < 0)
                    firstPlain = i;
                ++plains;
            }
        } else if (typeTransform && transform.IsA(typeTransform)) {
            // A general transform item with a pivot name has its own slot, separate from the one
            // for a translation item with the same kind of name.
            if (NameHasAlias(name, kRotationPivotAliases))
                info.rotationPivotXformIndex = i;
            else if (NameHasAlias(name, kScalingPivotAliases))
                info.scalingPivotXformIndex = i;
            const FbxDouble3 pos = ReadVectorChannel(transform, "pos", evalRead);
            // Positions within 0.000001 of zero on each axis count as zero, so rounding noise does
            // not raise the counter.
            if (std::abs(pos[0]) > 0.000001 || std::abs(pos[1]) > 0.000001 || std::abs(pos[2]) > 0.000001)
                ++nonZeroTransforms;
        } else if (typeShear && transform.IsA(typeShear)) {
            ++shears;
        }
    }

    // Three rotations fit the pre, own and post slots; a fourth does not, nor does a second scale
    // or any shear. With two non-zero transforms, one plain translation is too few and six are too
    // many (6 - 2 > 3), while two to five pass.
    if (shears > 0 || nonZeroTransforms > 2 || nonZeroTransforms > plains || plains - nonZeroTransforms > 3 ||
        rotations > 3 || scales >= 2)
        info.simple = false;
    // Rotations and scales must come before the first plain translation: a plain one at 3 after a
    // rotation at 2 passes, the reverse does not.
    if (firstPlain >= 0 && ((rotations > 0 && lastRotation > firstPlain) || (scales > 0 && lastScale > firstPlain)))
        info.simple = false;
    // Scale has to be applied before any rotation, so a scale at 0 and a rotation at 1 pass, but a
    // rotation at 1 and a scale at 2 do not.
    if (firstRotation >= 0 && scales > 0 && lastScale > firstRotation)
        info.simple = false;
    // The locator's own translation must end the stack: with five entries only index 4 passes.
    // Unset entries count towards that length.
    if (info.translationIndex >= 0 && info.translationIndex != n - 1)
        info.simple = false;
    return ZR_OK;
}
