// The metaclass tree: servers declared by description as a tree of static meta nodes.
//
//   struct CMyRoot : CZrMetaRoot {
//       CMyRoot() { SetType("(root)"); AddChild(&s_server); }
//   };
//   static CMyRoot s_root;       // a deferred initialiser: prepares, then registers servers
//
// On the module's first creation the root prepares every node until all are settled
// (Prepare answers 0), then registers each "server" node with AddServer, in pre-order.
// Nodes are static objects of the module; their name texts go to the server table.
#pragma once

#include <zrsdk/global_cache.hpp>
#include <zrsdk/object.hpp>
#include <zrsdk/polymorph.hpp>

#include <orvo_abi/module.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

class CZrMeta : public CZrObject {
public:
    CZrMeta() = default;
    CZrMeta(const CZrMeta &) = delete;
    CZrMeta &operator=(const CZrMeta &) = delete;

    // The object the node stands for ("server" and "interface" nodes: their polymorph).
    virtual CZrGenericPolymorph *GetObject() { return nullptr; }
    // 0 when settled; otherwise the node is prepared again in the next pass.
    virtual int32_t Prepare() { return 0; }
    // "<address> <type>[<last six identifier bytes>] \"<name>\"".
    virtual void Describe(std::string &out) const;

    void AddChild(CZrMeta *child);
    bool Matches(const char *type, const ZrGuid *iid) const;
    // Direct children first, then each child's subtree in turn.
    CZrMeta *FindBelow(const char *type, const ZrGuid *iid) const;
    // This node, its subtree, then upwards through the parents' other branches.
    CZrMeta *FindNearest(const char *type, const ZrGuid *iid, const CZrMeta *skip = nullptr);
    // The objects of the direct "interface" children standing for the identifier (null: this
    // node's own).
    std::unique_ptr<PolymorphList> CollectInterfaces(const ZrGuid *iid = nullptr) const;
    void PrepareTree();
    void RegisterServers();
    // Spawns the node's object for its first interface and hands the instance (one reference)
    // to HandSpawned; false when the node has no object or it spawns nothing.
    bool SpawnAndHandOff();
    void DumpTree(const std::string &prefix, std::string &out) const;

    void SetType(std::string type) { m_type = std::move(type); }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetGuid(const ZrGuid *iid) { m_iid = iid; }
    // Receives what SpawnAndHandOff spawned; the base gives the reference back.
    virtual void HandSpawned(InterfaceObject *spawned);

    const std::string &Type() const { return m_type; }
    const std::string &Name() const { return m_name; }
    const ZrGuid *Guid() const { return m_iid; }
    CZrMeta *Parent() const { return m_parent; }
    CZrMeta *FirstChild() const { return m_firstChild; }
    CZrMeta *NextSibling() const { return m_next; }

private:
    void AppendPostOrder(std::vector<CZrMeta *> &pass, const std::vector<CZrMeta *> &settled);

    CZrMeta *m_next = nullptr;
    CZrMeta *m_previous = nullptr;
    CZrMeta *m_parent = nullptr;
    CZrMeta *m_firstChild = nullptr;
    CZrMeta *m_lastChild = nullptr;
    std::string m_type;
    std::string m_name;
    const ZrGuid *m_iid = nullptr;
};

struct TagRecord {
    std::string key;
    std::string value;
};

// Tags in order of first setting; keys are unique.
class TagList {
public:
    void Set(const char *key, const char *value);
    size_t Count() const { return m_rows.size(); }
    const TagRecord &operator[](size_t index) const { return m_rows[index]; }
    const std::vector<TagRecord> &Rows() const { return m_rows; }

    // IZrTagDescription::DescribeTag over the rows: 0x80000015 past the last; the row's
    // identifier is left as the caller filled it.
    ZrResult Describe(uint32_t index, ZrTagDescRecord *out) const;

private:
    std::vector<TagRecord> m_rows;
};

class CZrMetaServer : public CZrMeta {
public:
    void SetTag(const char *key, const char *value) { m_tags.Set(key, value); }
    // "server.username": "@table@key@" (table defaults to the server name), or the table
    // text itself when no key is given.
    void SetUsername(const char *table, const char *key);
    const TagList &Tags() const { return m_tags; }
    TagList &Tags() { return m_tags; }

private:
    TagList m_tags;
};

class CZrMetaRoot : public CZrMeta, public CZrDeferredInitializer {
public:
    // Runs once, even when the module's creation is retried.
    void Initialize() override;

private:
    bool m_once = false;
};

// A node that builds its object once: GetObject answers what was built, or has BuildObject
// make it from the polymorphs of the node's "interface" children standing for its identifier.
template <class Base = CZrMeta>
class CZrMetaBuilt : public Base {
public:
    CZrGenericPolymorph *GetObject() override
    {
        if (!m_built)
            m_built = BuildObject(this->CollectInterfaces());
        return m_built;
    }

protected:
    virtual CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList> interfaces) = 0;

private:
    CZrGenericPolymorph *m_built = nullptr;
};

class CZrAttributeDesc;

// An "attrdesc" node: the attribute description it stands for.
class CZrMetaAttrDesc : public CZrMeta {
public:
    CZrMetaAttrDesc() { SetType("attrdesc"); }
    virtual CZrAttributeDesc *Description() = 0;
    // The description of the "attrdesc" node nearest to `from`, or null.
    static CZrAttributeDesc *Nearest(CZrMeta &from);
};

// A meta core made for a user class: its NewUserObject makes a T by T's default construction.
//   template <class T> using CZrMeta_Package = CZrMetaOf<CZrMeta_Package_Core, T>;
template <class Core, class T>
class CZrMetaOf : public Core {
public:
    using Core::Core;
    using User = std::remove_pointer_t<decltype(std::declval<Core &>().NewUserObject())>;
    User *NewUserObject() override { return new T(); }
};
