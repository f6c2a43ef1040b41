// Eval modifiers written by hand: a server over the items of one type, a node per item that
// owns the module's element, and evaluation caches kept with the host's evaluation.
//
//   class MyElement : public CZrModifierElement {
//       CZrObject *NewCache() override { return new MyCache; }
//       ZrResult EvaluateCached(CZrUser_Evaluation &, CZrUser_Attributes &a, CZrObject *cache, int existed) override;
//   };
//   class MyServer : public CZrItemModifierServer {
//       const char *ItemType() override { return "mesh"; }
//       CZrModifierElement *NewElement(CZrUser_Evaluation &e, void *item) override;
//   };
//   AddServer("my.mod", MakeServerPolymorph<MyServer, CZrImpl_EvalModifier, CZrImpl_TagDescription>());
//
// A cache given to the host's evaluation is the host's until it hands it back through
// IZrModifier::FreeCache, where the node deletes it.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/wrappers.hpp>

#include <string>
#include <vector>

class CZrModifierElement : public CZrObject {
public:
    virtual bool Test(void * /*item*/) { return true; }
    virtual void Evaluate(CZrUser_Evaluation &, CZrUser_Attributes &) {}
    // Null: the node evaluates without a cache from now on.
    virtual CZrObject *NewCache() { return nullptr; }
    // `existed` is 1 when the cache came from the evaluation, 0 when it was made for this call.
    virtual ZrResult EvaluateCached(CZrUser_Evaluation &, CZrUser_Attributes &, CZrObject * /*cache*/, int /*existed*/)
    {
        return ZR_OK;
    }
    virtual bool CacheValid(CZrObject * /*cache*/, CZrUser_Item &, void * /*a*/, void * /*b*/) { return true; }
};

class CZrItemModifierNode : public CZrImpl_Modifier {
public:
    ~CZrItemModifierNode() override;

    void Start(CZrModifierElement *element, void *evaluation);

    ZrResult Evaluate() override;
    ZrResult Test(void *item) override;
    ZrResult TestCache(void *item, void *a, void *b) override;
    void FreeCache(void *cache) override;

private:
    CZrModifierElement *m_element = nullptr;
    CZrUser_Evaluation m_evaluation;
    CZrUser_Attributes m_attributes;
    bool m_cacheInUse = false;
};

class CZrItemModifierServer : public CZrImpl_EvalModifier, public CZrImpl_TagDescription {
public:
    CZrItemModifierServer();

    ZrResult Reset(void *scene) override;
    void *NextItem(int32_t *outIndex) override;
    ZrResult Alloc(void *item, int32_t index, void *evaluation, void **outNode) override;
    uint32_t TagCount() override;
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;

    // The module answers ItemType or TypeList, and NewElement.
    virtual const char *ItemType() { return nullptr; }
    virtual const char *TypeList() { return nullptr; }
    virtual const char *GraphList() { return nullptr; }
    virtual bool IncludeItem(CZrUser_Item &) { return true; }
    virtual void CollectItems(CZrUser_Scene &scene);
    virtual CZrModifierElement *NewElement(CZrUser_Evaluation &evaluation, void *item) = 0;

    void AddItem(const CZrUser_Item &item, int32_t value);
    // The index of the Alloc in progress, for NewElement.
    int32_t AllocationIndex() const { return m_allocationIndex; }

private:
    std::vector<std::string> m_tagKeys, m_tagValues;
    std::vector<CZrUser_Item> m_items;
    std::vector<int32_t> m_values;
    uint32_t m_current = 0;
    uint32_t m_typeCode = 0;
    CZrGenericPolymorph *m_nodes = nullptr;
    int32_t m_allocationIndex = 0;
};

// The scene's list of camera items as it was recorded, and the "cameraIndex" input.
class CZrCameraList {
public:
    void *source = nullptr;   // any host object that answers IZrScene

    void Record();
    // 1 when the scene's list still equals the recording, else 0.
    int Unchanged() const;
    int32_t AddIndexInput(CZrUser_Evaluation &evaluation);
    int32_t ReadIndex(CZrUser_Attributes &attributes) const;
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    const CZrUser_Item &ItemAt(int32_t position) const { return m_items.at(static_cast<size_t>(position)); }
    void ItemForEvaluation(CZrUser_Evaluation &evaluation, CZrUser_Item &item) const;

private:
    std::vector<CZrUser_Item> m_items;
    int32_t m_indexAttribute = -1;
};

// What StoreObjectOutput asks for the object it stores.
class CZrObjectOutput {
public:
    virtual ~CZrObjectOutput() = default;
    // A new object with one reference for the caller.
    virtual void *MakeOutput(void *argument, CZrUser_Attributes &attributes, int32_t flag) = 0;
};

// Stores the owner's object into attribute 0, opened writable; the value keeps it alive.
void StoreObjectOutput(CZrObjectOutput &owner, void *argument, CZrUser_Attributes &attributes);
