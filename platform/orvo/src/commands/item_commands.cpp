/*
 * Makes items in the current scene and changes which items are selected. Both commands fetch the
 * scene from the selection store when they run, find items through itemNamed and end in
 * selectItem, the one place here that touches the selection. Their run methods return an empty
 * text on success and otherwise the reason for the failure. The two functions at the end hand out
 * new command objects.
 */
#include "commands/item_commands.hpp"

#include "commands/host_command.hpp"
#include <orvo/module_items.hpp>

#include <orvo/host_scene.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene/scene_error.hpp>

namespace orvo {
namespace {

// Names need not be unique: the first match in the model's order wins. Items without a name are
// passed over, since a null name cannot be compared.
scene::Item *itemNamed(const scene::Scene &model, const std::string &name)
{
    for (const auto &item : model.items())
        if (item->name() && name == item->name())
            return item.get();
    return nullptr;
}

enum class SelectMode { Alone, Add, Remove };

// Alone clears just the item type before selecting, so the request leaves other selection types
// out. A store that has no item type gives ZR_E_NOTFOUND before anything changes.
ZrResult selectItem(HostServices &services, scene::Item &item, SelectMode mode)
{
    SelectionStore &store = services.selection;
    const auto type = store.typeByName("item");
    if (!type)
        return ZR_E_NOTFOUND;
    const ItemPacket packet{&item};
    if (mode == SelectMode::Remove)
        return store.deselect(type->code, &packet);
    if (mode == SelectMode::Alone)
        store.clear(type->code);
    return store.select(type->code, &packet);
}

class ItemCreateCommand : public HostCommand {
public:
    explicit ItemCreateCommand(std::shared_ptr<HostServices> services)
        : HostCommand(std::move(services), {{"type", true}, {"name", false}, {"parent", false}})
    {
    }

private:
    std::string run() override
    {
        HostScene *current = services().selection.scene();
        if (!current)
            return "there is no scene to make an item in";
        const std::string &type = argument(0);
        scene::Item *parent = nullptr;
        // The parent is looked up before the item is made, so a wrong parent name fails without
        // leaving a new item in the scene.
        if (isSet(2) && !(parent = itemNamed(current->model(), argument(2))))
            return "the scene has no item named '" + argument(2) + "' to be the parent";
        scene::Item *item = nullptr;
        try {
            item = &makeItem(sharedServices(), *current, type);
        } catch (const scene::SceneError &e) {
            // Only the not-found code is taken to mean a wrong type; other scene errors go on to
            // the caller.
            if (e.code() == ZR_E_NOTFOUND)
                return "unknown item type '" + type + "'";
            throw;
        }
        if (isSet(1))
            item->setName(argument(1));
        if (parent)
            item->setParent(parent);
        selectItem(services(), *item, SelectMode::Alone);
        return {};
    }
};

class SelectItemCommand : public HostCommand {
public:
    explicit SelectItemCommand(std::shared_ptr<HostServices> services)
        : HostCommand(std::move(services), {{"item", true}, {"mode", false}})
    {
    }

private:
    std::string run() override
    {
        HostScene *current = services().selection.scene();
        if (!current)
            return "there is no scene to select in";
        scene::Item *item = itemNamed(current->model(), argument(0));
        if (!item)
            return "the scene has no item named '" + argument(0) + "'";
        const std::string mode = isSet(1) ? argument(1) : "set";
        // Must come before the choice below, which treats whatever is neither set nor add as
        // remove.
        if (mode != "set" && mode != "add" && mode != "remove")
            return "mode is set, add or remove, not '" + mode + "'";
        selectItem(services(), *item,
                   mode == "set" ? SelectMode::Alone : mode == "add" ? SelectMode::Add : SelectMode::Remove);
        return {};
    }
};

} // namespace

void *newItemCreateCommand(std::shared_ptr<HostServices> services)
{
    return (new ItemCreateCommand(std::move(services)))->primaryInterface();
}

void *newSelectItemCommand(std::shared_ptr<HostServices> services)
{
    return (new SelectItemCommand(std::move(services)))->primaryInterface();
}

} // namespace orvo
