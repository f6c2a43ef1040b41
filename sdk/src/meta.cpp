/*
 * Keeps a tree of description nodes and turns it into servers the host can use.
 * CZrMetaRoot::Initialize drives this once: PrepareTree runs until each node has settled, then the
 * objects of the nodes typed "server" go to AddServer under their names. While objects are built,
 * nodes find one another with FindNearest, FindBelow and CollectInterfaces, which walk the same
 * parent and sibling links. Tags and a text dump hang on the same nodes.
 */
#include <zrsdk/meta.hpp>
#include <zrsdk/this_module.hpp>

#include "intrusive_list.hpp"

#include <algorithm>
#include <cstdio>

// The links live inside the child itself, so a node can be in only one parent's list at a time.
void CZrMeta::AddChild(CZrMeta *child)
{
    child->m_parent = this;
    ZrAppendNode<CZrMeta, &CZrMeta::m_next, &CZrMeta::m_previous>(m_firstChild, m_lastChild, child);
}

// A null type or identifier is a wildcard; with both null any node matches.
bool CZrMeta::Matches(const char *type, const ZrGuid *iid) const
{
    if (type && m_type != type)
        return false;
    if (!iid)
        return true;
    // A node without an identifier stands for no interface.
    return m_iid && CompareGuid(m_iid, iid) == 0;
}

// Direct children are tested before anything deeper. After that each branch is searched to its
// full depth before the next, so a deep match under the first child wins over a shallower one
// under the second.
CZrMeta *CZrMeta::FindBelow(const char *type, const ZrGuid *iid) const
{
    for (CZrMeta *child = m_firstChild; child; child = child->m_next)
        if (child->Matches(type, iid))
            return child;
    for (CZrMeta *child = m_firstChild; child; child = child->m_next)
        if (CZrMeta *found = child->FindBelow(type, iid))
            return found;
    return nullptr;
}

// Tests this node, then what lies below it, then repeats the same at the parent. Skip holds the
// branch just left, which would otherwise be searched a second time on each step up.
CZrMeta *CZrMeta::FindNearest(const char *type, const ZrGuid *iid, const CZrMeta *skip)
{
    for (CZrMeta *node = this; node; skip = node, node = node->m_parent) {
        if (node->Matches(type, iid))
            return node;
        for (CZrMeta *child = node->m_firstChild; child; child = child->m_next) {
            if (child == skip)
                continue;
            if (child->Matches(type, iid))
                return child;
            if (CZrMeta *found = child->FindBelow(type, iid))
                return found;
        }
    }
    return nullptr;
}

// Looks at direct children only, and a null identifier means this node's own. If neither exists
// the list stays empty.
std::unique_ptr<PolymorphList> CZrMeta::CollectInterfaces(const ZrGuid *iid) const
{
    if (!iid)
        iid = m_iid;
    auto list = std::make_unique<PolymorphList>();
    for (CZrMeta *child = m_firstChild; child; child = child->m_next)
        if (child->m_type == "interface" && child->m_iid && iid && CompareGuid(child->m_iid, iid) == 0)
            list->Append(child->GetObject());
    return list;
}

// Children come before their parent, so a node is prepared after those below it in the same pass.
void CZrMeta::AppendPostOrder(std::vector<CZrMeta *> &pass, const std::vector<CZrMeta *> &settled)
{
    for (CZrMeta *child = m_firstChild; child; child = child->m_next)
        child->AppendPostOrder(pass, settled);
    if (std::find(settled.begin(), settled.end(), this) == settled.end())
        pass.push_back(this);
}

// A node settles when Prepare returns 0; any other result brings it back in the next pass. The
// loop ends only when no unsettled node is left, so each Prepare has to return 0 at some point.
void CZrMeta::PrepareTree()
{
    std::vector<CZrMeta *> settled;
    for (;;) {
        // Collected anew on each round, so children that Prepare adds to the tree are picked up by
        // the next one.
        std::vector<CZrMeta *> pass;
        for (CZrMeta *child = m_firstChild; child; child = child->m_next)
            child->AppendPostOrder(pass, settled);
        if (std::find(settled.begin(), settled.end(), this) == settled.end())
            pass.push_back(this);
        if (pass.empty())
            return;
        for (CZrMeta *node : pass)
            if (node->Prepare() == 0)
                settled.push_back(node);
    }
}

void CZrMeta::RegisterServers()
{
    if (m_type == "server")
        AddServer(m_name.c_str(), GetObject());
    for (CZrMeta *child = m_firstChild; child; child = child->m_next)
        child->RegisterServers();
}

bool CZrMeta::SpawnAndHandOff()
{
    CZrGenericPolymorph *object = GetObject();
    InterfaceObject *spawned = object ? object->Spawn(nullptr) : nullptr;
    if (!spawned)
        return false;
    HandSpawned(spawned);
    return true;
}

// Receives the spawned reference along with the duty to release it, which this version does at
// once.
void CZrMeta::HandSpawned(InterfaceObject *spawned)
{
    ReleaseObject(spawned);
}

// Gives null both when no such node is in reach and when the nearest one is of another class.
CZrAttributeDesc *CZrMetaAttrDesc::Nearest(CZrMeta &from)
{
    auto *node = dynamic_cast<CZrMetaAttrDesc *>(from.FindNearest("attrdesc", nullptr));
    return node ? node->Description() : nullptr;
}

void CZrMeta::Describe(std::string &out) const
{
    char text[64];
    std::snprintf(text, sizeof text, "%p ", static_cast<const void *>(this));
    out = text;
    out += m_type;
    if (m_iid) {
        // Only the last six bytes of the identifier are printed.
        const uint8_t *b = m_iid->data4;
        std::snprintf(text, sizeof text, "[%02X%02X%02X%02X%02X%02X]", b[2], b[3], b[4], b[5], b[6], b[7]);
        out += text;
    }
    if (!m_name.empty())
        out += " \"" + m_name + "\"";
}

void CZrMeta::DumpTree(const std::string &prefix, std::string &out) const
{
    std::string line;
    Describe(line);
    out += prefix + line + "\n";
    for (CZrMeta *child = m_firstChild; child; child = child->m_next)
        child->DumpTree(prefix + "    ", out);
}

// An existing key has its value replaced in place, so keys stay unique and the indices used by
// Describe do not shift.
void TagList::Set(const char *key, const char *value)
{
    for (TagRecord &row : m_rows)
        if (row.key == key) {
            row.value = value;
            return;
        }
    m_rows.push_back(TagRecord{key, value});
}

ZrResult TagList::Describe(uint32_t index, ZrTagDescRecord *out) const
{
    if (index >= m_rows.size())
        return ZR_E_OUTOFRANGE;
    // These point into the stored row. A later Set may change or move the strings, so the caller
    // should not hold on to them.
    out->type = m_rows[index].key.c_str();
    out->info = m_rows[index].value.c_str();
    return ZR_OK;
}

void CZrMetaServer::SetUsername(const char *table, const char *key)
{
    if (!key) {
        SetTag("server.username", table ? table : "");
        return;
    }
    // Table "common" with key "name" gives "@common@name@". A null table falls back to the node's
    // name, while a null key above stores the table argument as plain text.
    const std::string text = "@" + std::string(table ? table : Name().c_str()) + "@" + key + "@";
    SetTag("server.username", text.c_str());
}

void CZrMetaRoot::Initialize()
{
    if (m_once)
        return;
    // Set before the work starts, so a call made from within the preparation returns at once.
    m_once = true;
    PrepareTree();
    if (Type() == "server")
        AddServer(Name().c_str(), GetObject());
    for (CZrMeta *child = FirstChild(); child; child = child->NextSibling())
        child->RegisterServers();
}
