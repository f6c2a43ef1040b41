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
