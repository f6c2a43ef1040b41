// Selected channels, as items with channel indexes.
//
//   CZrChannelSelection channels;
//   std::vector<SelectedChannel> list;
//   channels.GetList(list);                       // one entry per selected channel
//   channels.Select(item, "visible");
//
// Every packet is taken (no filter). Next throws 0x80000000 when the stored item cannot be
// handed to the caller's wrapper; nothing else throws.
#pragma once

#include <zrsdk/any_selection.hpp>
#include <zrsdk/wrappers.hpp>

#include <set>
#include <vector>

struct SelectedChannel {
    CZrUser_Item item;
    int32_t channel = -1;
};

// By item identity, then by channel index as unsigned.
struct SelectedChannelLess {
    bool operator()(const SelectedChannel &a, const SelectedChannel &b) const;
};

class CZrChannelSelection : public CZrAnySelection {
public:
    CZrChannelSelection();

    // The first packet only: true whenever one exists, even when its item could not be had.
    bool First(CZrUser_Item &item, int32_t &channel);
    void GetList(std::vector<SelectedChannel> &out);
    void GetSet(std::set<SelectedChannel, SelectedChannelLess> &out);
    void Fill();
    bool Next(CZrUser_Item &item, int32_t &channel);
    void Reset();

    ZrResult Select(const CZrUser_Item &item, int32_t channel);
    ZrResult Deselect(const CZrUser_Item &item, int32_t channel);
    // An unknown name passes channel -1 to the host.
    ZrResult Select(const CZrUser_Item &item, const char *channel);
    ZrResult Deselect(const CZrUser_Item &item, const char *channel);

private:
    template <class Accept>
    void Walk(Accept &&accept);

    CZrUser_ChannelPacketTranslation m_translation;
    std::vector<SelectedChannel> m_stored;
    uint32_t m_cursor = 0;
};
