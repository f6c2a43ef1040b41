// A command with one argument whose value the user picks from a popup the command fills.
//
//   class CPickLayer : public CZrPopupChoiceCommand {
//   public:
//       CPickLayer() : CZrPopupChoiceCommand("layer", "integer") {}
//       uint32_t CommandFlags() override { return 0; }
//       void FillPopup(std::vector<std::string> &users, std::vector<std::string> &names) override
//       {
//           users.push_back("Layer 1");
//           names.push_back("layer1");
//       }
//       void QueryValue(CZrUser_ValueArray &values) override { values.AddInt(m_current); }
//   };
//
// The popup is rebuilt every time the host counts its entries, so FillPopup must give the
// same entries in the same order each time.
#pragma once

#include <zrsdk/basic_command.hpp>
#include <zrsdk/ui_value.hpp>

#include <string>
#include <vector>

class CZrPopupChoiceCommand : public CZrBasicCommand {
public:
    CZrPopupChoiceCommand(const char *argument, const char *typeName);

    // A popup over this command, for any argument index.
    CZrDynamicUIValue *UIValue(uint32_t index) override;
    // Argument 0 answers the current choice through QueryValue; other indexes add nothing.
    ZrResult Query(uint32_t index, void *valueArray) override;
    // Appends the current choice (the wrapper is empty when the host gave no array).
    virtual void QueryValue(CZrUser_ValueArray &values) = 0;
    virtual void FillPopup(std::vector<std::string> &userNames, std::vector<std::string> &internalNames) = 0;
};

class CPCC_Popup : public CZrUIListPopup {
public:
    explicit CPCC_Popup(CZrPopupChoiceCommand *command) : m_command(command) {}
    void FillLists() override { m_command->FillPopup(m_userNames, m_internalNames); }

private:
    CZrPopupChoiceCommand *m_command;   // not owned
};
