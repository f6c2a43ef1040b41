/*
 * Builds the description of the adder's channels once and hands out the same object on each call.
 * AdderChannels forwards to Described, whose static initialiser adds the channels in turn; the Set
 * calls after an Add apply to the channel just added. The channels a, b, mode and gain are tied to
 * AdderValues by offset, and GainUI enables "gain" by the value of "mode".
 */
#include "adder_channels.hpp"

#include <cstddef>

namespace descmod {
namespace {

const ZrTextHint kModeHints[] = {{0, "add"}, {1, "multiply"}, {-1, nullptr}};

// Gain counts only when the adder multiplies.
class GainUI : public CZrChannelUIHandler {
public:
    bool Enabled(CZrUser_Item &item, CZrUser_ChannelRead &read, CZrUser_Message &message) override
    {
        int32_t channel = -1;
        // Stays 0, "add", when the item, the read or the channel is missing, so gain is then
        // disabled.
        int32_t mode = 0;
        if (item.IsSet() && read.IsSet() && ZR_SUCCEEDED(item.ChannelLookup("mode", &channel)))
            read.Integer(item.RawPointer(), channel, &mode);
        if (mode == 1)
            return true;
        if (message.IsSet()) {
            message.SetMessage("common", nullptr, 2020);
            message.SetArgumentString(1, "gain counts only in multiply mode");
        }
        return false;
    }
};

CZrAttributeDesc &Described()
{
    static CZrAttributeDesc desc;
    // The flag exists for its initialiser, which runs on the first call only; otherwise later
    // calls would add the channels again.
    static const bool built = [] {
        constexpr int32_t kRead = 1, kWrite = 2;
        desc.Add("a", "float");
        desc.SetDefaultFloat(1.0);
        desc.SetEvalChannel(kRead);
        desc.SetMemberFloat(offsetof(AdderValues, a));
        desc.Add("b", "float");
        desc.SetDefaultFloat(2.0);
        desc.SetEvalChannel(kRead);
        desc.SetMemberFloat(offsetof(AdderValues, b));
        desc.Add("mode", "integer");
        desc.SetDefaultInt(0);
        desc.SetHints(kModeHints);
        desc.SetMinInt(0, true);
        desc.SetMaxInt(1, true);
        desc.SetEvalChannel(kRead);
        desc.SetMemberInt(offsetof(AdderValues, mode));
        desc.Add("gain", "float");
        desc.SetDefaultFloat(1.0);
        desc.SetMinFloat(0.0, true);
        desc.SetMaxFloat(10.0, true);
        desc.SetEvalChannel(kRead);
        desc.SetMemberFloat(offsetof(AdderValues, gain));
        desc.SetChannelUI(new GainUI);
        // GainUI::Enabled reads "mode", so the state of gain depends on that channel.
        desc.AddDependency("mode", nullptr);
        desc.Add("out", "float");
        desc.SetEvalChannel(kWrite);
        desc.Add("summary", "objref");
        desc.SetEvalChannel(kWrite);
        desc.Add("source", "string");
        desc.SetDefaultString("");
        return true;
    }();
    (void)built;
    return desc;
}

} // namespace

CZrAttributeDesc &AdderChannels()
{
    return Described();
}

} // namespace descmod
