// An item as modules see it: IZrItem and IZrStringTag, plus IZrLocator for locator-derived
// items, IZrTexture for image maps, IZrGroupItem for groups and IZrActionClip for action clips.
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo_abi/item.h>

namespace orvo {

class ItemObject;

class ItemFace {
public:
    uint32_t Type();
    ZrResult TestType(uint32_t type);
    ZrResult ChannelCount(int32_t *outCount);
    ZrResult Ident(const char **outIdent);
    ZrResult ChannelName(int32_t channel, const char **outName);
    ZrResult ChannelPackage(int32_t channel, const char **outPackage);
    ZrResult SetName(const char *name);
    ZrResult Name(const char **outName);
    ZrResult ChannelType(int32_t channel, int32_t *outType);
    ZrResult ChannelVectorMode(int32_t channel, int32_t *outMode, int32_t *outComponent);
    ZrResult Parent(void **outParent);
    ZrResult SetParent(void *parent);
    ZrResult SubCount(int32_t *outCount);
    ZrResult SubByIndex(int32_t index, void **outChild);
    ZrResult ChannelAdd(void **outAddChannel);
    ZrResult Context(void **outScene);
    const char *GetTag(uint32_t tagType);
    ZrResult ChannelLookup(const char *name, int32_t *outChannel);
    ZrResult ChannelHints(int32_t channel, const ZrTextHint **outHints);
    ZrResult PackageAdd(const char *package);
    ZrResult PackageTest(const char *package);

private:
    const scene::ChannelDef &def(int32_t channel) const;
    // The face is a base of its item object, which it reaches without a pointer of its own.
    ItemObject &o() const;
};

class ItemTagFace {
public:
    ZrResult Get(uint32_t tagType, const char **outText);
    ZrResult Set(uint32_t tagType, const char *text);
    ZrResult Count(int32_t *outCount);
    ZrResult ByIndex(int32_t index, uint32_t *outTagType, const char **outText);

private:
    ItemObject &o() const;
};

class LocatorFace {
public:
    int32_t Visible(void *evaluatedRead);
    ZrResult GetTransformItem(int32_t kind, void **outItem);
    ZrResult AddTransformItem(int32_t kind, void **outItem, void *extra);
    ZrResult SetTransformVector(void *channelWrite, int32_t kind, const double *xyz);
    ZrResult AddTransformItemA(void *write, int32_t kind, const double *xyz, void **outItem, void *extra);
    ZrResult AddTransformItemB(void *write, int32_t kind, const double *xyz, void **outItem, void *extra);
    ZrResult AddTransformItemC(void *write, int32_t kind, const double *xyz, void **outItem, void *extra);
    ZrResult AddTransformItemD(void *write, int32_t kind, const double *xyz, void **outItem, void *extra);
    ZrResult WorldTransform(void *channelRead, double *rows4x4);
    // The world transform split: a gets the 3x3 rotation and scale rows, b the position.
    ZrResult Transform(void *evaluatedRead, void *a, void *b);

private:
    ZrResult addWithVector(void *write, int32_t kind, const double *xyz, void **outItem);
    ItemObject &o() const;
};

class TextureFace {
public:
    explicit TextureFace(ItemObject &owner) : owner_(owner) {}
    ZrResult Locator(void **outLocator);
    ZrResult SetLocator(void *locator);
    ZrResult ProjectionType(double time, int32_t *outType);
    ZrResult SetImage(void *clip);
    const char *ImageName();
    ZrResult ProjectionAxis(double time, int32_t *outAxis);
    ZrResult SetEffect(const char *effect);

private:
    ZrResult locatorChannel(const char *name, double time, int32_t *out);
    ItemObject &o() const { return owner_; }
    ItemObject &owner_;
};

class GroupItemFace {
public:
    explicit GroupItemFace(ItemObject &owner) : owner_(owner) {}
    ZrResult Enumerator(void **outEnumerator);

private:
    ItemObject &o() const { return owner_; }
    ItemObject &owner_;
};

class ActionClipFace {
public:
    explicit ActionClipFace(ItemObject &owner) : owner_(owner) {}
    int32_t Enabled();
    int32_t Active();
    ZrResult SetActive(int32_t active);

private:
    int32_t evaluated(const char *channel) const;
    ItemObject &o() const { return owner_; }
    ItemObject &owner_;
};

// The common faces are empty bases of the object: a scene has several item objects a node.
class ItemObject : public HostObject, private ItemFace, private ItemTagFace, private LocatorFace {
public:
    // The optional faces an item answers, by its type.
    enum FaceBits : unsigned { kLocator = 1, kTexture = 2, kGroup = 4, kClip = 8 };
    static unsigned faceBits(const scene::Scene &scene, scene::TypeCode type);

    // bits: what faceBits answers for the item's type. A pooled object lives in the faces'
    // storage and gives it back there; the faces stay alive while any item object does.
    ItemObject(SceneFaces &faces, scene::Item &item, unsigned bits, bool pooled);
    ~ItemObject() override;

    // The item object behind any of its faces; null for any other pointer.
    static ItemObject *from(void *iface);

    SceneFaces &faces() const { return *faces_; }
    scene::Scene &scene() const { return faces_->scene(); }
    scene::Item &item() const { return item_; }

private:
    friend class ItemFace;
    friend class ItemTagFace;
    friend class LocatorFace;

    void lastReleased() override;

    // Faces few types answer, kept apart so the common item stays small.
    struct RareFaces {
        explicit RareFaces(ItemObject &owner) : textureImpl(owner), groupImpl(owner), clipImpl(owner) {}
        TextureFace textureImpl;
        GroupItemFace groupImpl;
        ActionClipFace clipImpl;
        HostFace textureFace, groupFace, clipFace;
    };

    SceneFaces *faces_;
    scene::Item &item_;
    bool pooled_;
    HostFace itemFace_, tagFace_, locatorFace_;
    std::unique_ptr<RareFaces> rare_;
};

// Channel access, kind and vector helpers the faces share.
scene::TransformKind transformKind(int32_t kind);
// Writes a vector into a transform item's "pos", "rot" or "scl" channels.
void writeTransformVector(const scene::ChannelAccess &access, scene::Item &item, scene::TransformKind kind,
                          const double *xyz);

} // namespace orvo
