// The state an item-type operator keeps: the selection of its item type and a text per item.
//
//   CZrItemTypeOperator op("mesh");
//   if (op.Selection().First(item)) (*op.State())[ident] = "seen";
#pragma once

#include <zrsdk/item_selection.hpp>

#include <map>
#include <memory>
#include <string>

class CZrItemTypeOperator : public CZrObject {
public:
    // The name is not copied: it must outlive the operator.
    explicit CZrItemTypeOperator(const char *typeName) : m_selection(typeName), m_state(new std::map<std::string, std::string>) {}

    CZrItemSelectionType &Selection() { return m_selection; }
    std::map<std::string, std::string> *State() const { return m_state.get(); }

private:
    CZrItemSelectionType m_selection;
    std::unique_ptr<std::map<std::string, std::string>> m_state;
};
