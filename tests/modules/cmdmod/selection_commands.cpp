// "cmdmod.selcount" (enabled by the item selection) and "cmdmod.pick" (a popup choice).
#include "cmdmod.hpp"

#include <zrsdk/item_selection.hpp>
#include <zrsdk/popup_choice_command.hpp>
#include <zrsdk/this_module.hpp>

namespace cmdmod {
namespace {

class SelectionCount : public CZrBasicCommand {
public:
    SelectionCount() { AddAttribute("count", "integer"); }

    uint32_t CommandFlags() override { return 0x06020000; }

    using CZrBasicCommand::Enabled;
    bool Enabled(CZrUser_Message &) override
    {
        CZrItemSelectionType meshes("mesh");
        CZrUser_Item first;
        // One match settles the question, so nothing is counted here.
        return meshes.First(first);
    }

    void DoExecute(uint32_t) override
    {
        // The selection is asked afresh, not carried over from Enabled, so the count is that of
        // execution time.
        CZrItemSelectionType meshes("mesh");
        CZrItemSet set;
        meshes.GetSet(set);
        // Index 0 is "count", the one attribute the constructor adds. An item picked twice counts
        // once: picks of a, a and c give 2.
        ThrowIfFailed(SetInt(0, static_cast<int32_t>(set.size())));
    }
};

class PickLayer : public CZrPopupChoiceCommand {
public:
    PickLayer() : CZrPopupChoiceCommand("layer", "integer") {}

    uint32_t CommandFlags() override { return 0; }

    void FillPopup(std::vector<std::string> &userNames, std::vector<std::string> &internalNames) override
    {
        // Both lists grow in the same pass, so entry i of one belongs to entry i of the other: 1
        // is "Detail" and "layer.Detail".
        for (const char *name : {"Base", "Detail", "Overlay"}) {
            userNames.push_back(name);
            internalNames.push_back(std::string("layer.") + name);
        }
    }

    void QueryValue(CZrUser_ValueArray &values) override
    {
        // The array may be absent; an unset layer answers 0.
        if (values.IsSet())
            values.AddInt(IntValue(0, 0));
    }
};

} // namespace

void RegisterSelectionCommands()
{
    AddServer("cmdmod.selcount",
              MakeServerPolymorph<SelectionCount, CZrImpl_Command, CZrImpl_Attributes, CZrImpl_AttributesUI>());
    AddServer("cmdmod.pick",
              MakeServerPolymorph<PickLayer, CZrImpl_Command, CZrImpl_Attributes, CZrImpl_AttributesUI>());
}

} // namespace cmdmod
