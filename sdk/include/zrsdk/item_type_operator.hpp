// What a command acting on the selected items of one item type holds: the selection of that
// type, per-item hooks run over it, and (name, value) texts gathered from it.
//
//   class CLightOperator : public CZrItemTypeOperator {
//   public:
//       CLightOperator() : CZrItemTypeOperator("light") {}
//       void ApplyItem(CZrUser_Item &item) override { ... }
//       void CollectItem(CZrUser_Item &item) override { AddValue(name(item), value(item)); }
//   };
//   bool Enabled() override { return m_lights.AnySelected(); }
//   // refreshed when the item selection changes: m_lights.Notifier(0, name, args)
//
// The collected pairs are sorted by name, then value, without duplicates; when any pair came
// without a value, only the names are handed out.
#pragma once

#include <zrsdk/item_selection.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

struct ItemValueSet {
    std::set<std::pair<std::string, std::string>> pairs;
    bool allValues = true;
};

class CZrItemTypeOperator {
public:
    // The name is not copied: it must outlive the operator.
    explicit CZrItemTypeOperator(const char *typeName);
    virtual ~CZrItemTypeOperator();
    CZrItemTypeOperator(const CZrItemTypeOperator &) = delete;
    CZrItemTypeOperator &operator=(const CZrItemTypeOperator &) = delete;

    virtual void ApplyItem(CZrUser_Item &item);
    // The argument passes through unchanged.
    virtual void ApplyItemWithArg(CZrUser_Item &item, void *argument);
    // Calls AddValue for the item; does nothing by default.
    virtual void CollectItem(CZrUser_Item &item);

    bool AnySelected();
    ZrResult ApplyToSelected();
    ZrResult ApplyToSelected(void *argument);
    // Appends the names, and the values when every pair had one, after what the vectors hold.
    ZrResult CollectValues(std::vector<std::string> &names, std::vector<std::string> &values);
    // A null value makes the collection hand out names only.
    void AddValue(const char *name, const char *value);
    // Index 0: the host's item selection notifier; false past it.
    bool Notifier(uint32_t index, std::string &name, std::string &args);

private:
    std::vector<CZrUser_Item> Selected();

    CZrItemSelectionType m_selection;
    ItemValueSet *m_values;
};
