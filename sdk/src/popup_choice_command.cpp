/*
 * Sets up a command with one typed argument whose choices come from a popup: UIValue makes a new
 * CPCC_Popup tied to this command on each call.
 */
#include <zrsdk/popup_choice_command.hpp>

CZrPopupChoiceCommand::CZrPopupChoiceCommand(const char *argument, const char *typeName)
{
    AddAttribute(argument, typeName);
    SetArgFlags(0, 2);
}

CZrDynamicUIValue *CZrPopupChoiceCommand::UIValue(uint32_t)
{
    return new CPCC_Popup(this);
}

ZrResult CZrPopupChoiceCommand::Query(uint32_t index, void *valueArray)
{
    CZrUser_ValueArray values(valueArray);
    // Only argument 0 has a value to report; other indexes leave the array untouched and still
    // succeed.
    if (index == 0)
        QueryValue(values);
    return ZR_OK;
}
