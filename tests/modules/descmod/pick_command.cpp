// "descmod.pick": a popup choice command.
#include "descmod.hpp"

#include <zrsdk/popup_choice_command.hpp>
#include <zrsdk/this_module.hpp>

#include <cstdio>

namespace descmod {
namespace {

// The popup's choice is a position in the list, so FillPopup and QueryValue must keep the same
// order of colours.
class Pick : public CZrPopupChoiceCommand {
public:
    Pick() : CZrPopupChoiceCommand("color", "integer") {}

    uint32_t CommandFlags() override { return 0; }

    void FillPopup(std::vector<std::string> &userNames, std::vector<std::string> &internalNames) override
    {
        for (const char *name : {"Red", "Green", "Blue"}) {
            userNames.push_back(name);
            // The internal name is the shown name with "color." in front, so "Green" is paired
            // with "color.Green".
            internalNames.push_back(std::string("color.") + name);
        }
    }

    // The choice as the user reads it.
    void QueryValue(CZrUser_ValueArray &values) override
    {
        const int32_t choice = IntValue(0, 0);
        static const char *const kNames[] = {"Red", "Green", "Blue"};
        // Position 1 gives "Green"; a value outside 0 to 2 gives "?" and never indexes past the
        // table. An unset array is left alone.
        if (values.IsSet())
            values.AddString(choice >= 0 && choice < 3 ? kNames[choice] : "?");
    }
};

} // namespace

void RegisterPick()
{
    AddServer("descmod.pick", MakeServerPolymorph<Pick, CZrImpl_Command, CZrImpl_Attributes, CZrImpl_AttributesUI>());
}

} // namespace descmod
