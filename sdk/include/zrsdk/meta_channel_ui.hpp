// The channel UI of a package declared by description: IZrChannelUI answered from the
// package's channel description, with a user object for the item questions.
//
// A package meta adds a CZrMeta_ChannelUI<CZrChannelUI> below itself when its description
// has a dependency or a UI handler on any channel; a module may also place one itself.
#pragma once

#include <zrsdk/meta.hpp>
#include <zrsdk/wrappers.hpp>

#include <memory>
#include <string>

class CZrChannelUI {
public:
    virtual ~CZrChannelUI() = default;
    virtual bool ItemEnabled(CZrUser_Item &, CZrUser_Message &) { return true; }
    // Null: the item has no text.
    virtual const char *ItemText(CZrUser_Item &) { return nullptr; }
};

struct pv_Meta_ChannelUI;

class CZrMeta_ChannelUI_Core : public CZrMetaBuilt<CZrMeta> {
public:
    CZrMeta_ChannelUI_Core();
    ~CZrMeta_ChannelUI_Core() override;
    virtual CZrChannelUI *NewUserObject() = 0;

protected:
    CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList>) override;

private:
    std::unique_ptr<pv_Meta_ChannelUI> m_pv;
};

template <class T>
using CZrMeta_ChannelUI = CZrMetaOf<CZrMeta_ChannelUI_Core, T>;
