/*
 * Runs per-item hooks over the selected items of one type. ApplyToSelected and CollectValues take
 * their items from Selected and pass each to ApplyItem, ApplyItemWithArg or CollectItem, which do
 * nothing in the versions here. AddValue fills the value set that CollectValues empties first and
 * copies out last.
 */
#include <zrsdk/item_type_operator.hpp>

CZrItemTypeOperator::CZrItemTypeOperator(const char *typeName) : m_selection(typeName), m_values(new ItemValueSet) {}

CZrItemTypeOperator::~CZrItemTypeOperator()
{
    delete m_values;
}

void CZrItemTypeOperator::ApplyItem(CZrUser_Item &) {}
void CZrItemTypeOperator::ApplyItemWithArg(CZrUser_Item &, void *) {}
void CZrItemTypeOperator::CollectItem(CZrUser_Item &) {}

std::vector<CZrUser_Item> CZrItemTypeOperator::Selected()
{
    std::vector<CZrUser_Item> items;
    m_selection.GetList(items);
    return items;
}

bool CZrItemTypeOperator::AnySelected()
{
    CZrUser_Item first;
    return m_selection.First(first);
}

ZrResult CZrItemTypeOperator::ApplyToSelected()
{
    // The list is complete before the first hook runs, so a hook that changes the selection does
    // not disturb the loop.
    for (CZrUser_Item &item : Selected())
        ApplyItem(item);
    return ZR_OK;
}

ZrResult CZrItemTypeOperator::ApplyToSelected(void *argument)
{
    for (CZrUser_Item &item : Selected())
        ApplyItemWithArg(item, argument);
    return ZR_OK;
}

// Results are appended, so the caller's vectors keep what they held.
ZrResult CZrItemTypeOperator::CollectValues(std::vector<std::string> &names, std::vector<std::string> &values)
{
    m_values->pairs.clear();
    m_values->allValues = true;
    for (CZrUser_Item &item : Selected())
        CollectItem(item);
    for (const auto &[name, value] : m_values->pairs) {
        names.push_back(name);
        if (m_values->allValues)
            values.push_back(value);
    }
    return ZR_OK;
}

void CZrItemTypeOperator::AddValue(const char *name, const char *value)
{
    // One null value switches off values for the whole pass: a="x" and b=null yield two names and
    // no values.
    if (!value) {
        m_values->allValues = false;
        value = "";
    }
    m_values->pairs.emplace(name ? name : "", value);
}

bool CZrItemTypeOperator::Notifier(uint32_t index, std::string &name, std::string &args)
{
    if (index != 0)
        return false;
    name = "select.event";
    args = "item +vd ";
    return true;
}
