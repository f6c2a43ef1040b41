// Shared pieces of the 6.x layout upgrade: record building and the objects met so far.
#pragma once

#include <fbx/document/object_name.hpp>
#include <fbx/document/record.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fbx::io::fbx6 {

std::string_view text(const doc::Record &r, std::size_t index);
// "Class::name" whichever way the file writes object names.
std::string objectKey(std::string_view encoded);
std::string where(const doc::Record &r);

// A Properties60 block as Properties70: "Property: name, type, flags, values" gains an empty label.
doc::Record properties70(const doc::Record *properties60);
doc::Record property(std::string_view name, std::string_view type, std::string_view flags, doc::Record::Values values);

// The new document's objects and connections, with ids handed out in order.
struct Upgrade {
    explicit Upgrade(std::vector<std::string> &w) : warnings(w) {}
    doc::Record objects{"Objects"};
    doc::Record connections{"Connections"};
    std::unordered_map<std::string, std::int64_t> ids; // "Class::name" -> id
    std::int64_t nextId = 1000;
    std::vector<std::string> &warnings;

    std::int64_t add(doc::Record object) // its id goes in front of its values
    {
        const std::int64_t id = nextId++;
        object.values().insert(object.values().begin(), doc::Value::int64(id));
        objects.add(std::move(object));
        return id;
    }
    void connect(std::int64_t src, std::int64_t dst)
    {
        connections.add("C", {doc::Value::string("OO"), doc::Value::int64(src), doc::Value::int64(dst)});
    }
    void connect(std::int64_t src, std::int64_t dst, std::string_view property)
    {
        connections.add("C", {doc::Value::string("OP"), doc::Value::int64(src), doc::Value::int64(dst),
                              doc::Value::string(std::string(property))});
    }
};

// Takes as animation stacks, layers, curve nodes and curves. `target` names the object and
// property a model's channel animates.
struct ChannelTarget {
    std::int64_t object = 0;
    std::string property;
};
struct ModelParts {
    std::int64_t model = 0, geometry = 0, attribute = 0;
    std::vector<std::string> shapes; // inline shape names of its geometry
};
void UpgradeTakes(Upgrade &up, const doc::Record &takes, const std::unordered_map<std::string, ModelParts> &models);

} // namespace fbx::io::fbx6
