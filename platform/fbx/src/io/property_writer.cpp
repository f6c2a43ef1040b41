// Properties70 records from an object's properties.
#include "io/scene_writer.hpp"

#include <fbx/scene/fbx_light.hpp>

namespace fbx::io {

namespace {

using doc::Value;

// The inverse of parseFlags. A letter is written only when its bits are set, and no flags at all
// give an empty text.
std::string flagText(unsigned flags)
{
    std::string s;
    if (flags & FbxPropertyFlags::eAnimatable)
        s += 'A';
    if (flags & FbxPropertyFlags::eAnimated)
        s += '+';
    if (flags & FbxPropertyFlags::eUserDefined)
        s += 'U';
    if (flags & FbxPropertyFlags::eHidden)
        s += 'H';
    // Dividing by the lowest lock bit brings the group down to 0..15: x and z locked give 5,
    // written as "L5". The mute group works alike.
    if (const unsigned lock = (flags & FbxPropertyFlags::eLockedAll) / FbxPropertyFlags::eLockedMember0)
        s += 'L' + std::to_string(lock);
    if (const unsigned mute = (flags & FbxPropertyFlags::eMutedAll) / FbxPropertyFlags::eMutedMember0)
        s += 'M' + std::to_string(mute);
    return s;
}

// Decides whether AddProperties may leave a property out. Numbers must match exactly, and a
// difference in flags or enum items alone is enough to have the property written.
bool sameValue(const FbxPropertyData &a, const FbxPropertyData &b)
{
    return a.type == b.type && a.number == b.number && a.integer == b.integer && a.text == b.text &&
           a.EnumItems() == b.EnumItems() && a.flags == b.flags;
}

// Adds what follows the four leading texts of a "P" record. Integral types are taken from
// d.integer and floating types from d.number, so both must be kept in step when a value is set.
void appendValues(std::vector<Value> &values, const FbxPropertyData &d)
{
    switch (d.type.GetType()) {
    case eFbxBool:
    case eFbxInt:
    case eFbxEnum:
    case eFbxChar:
    case eFbxUChar:
    case eFbxShort:
    case eFbxUShort:
    case eFbxUInt:
        values.push_back(Value::int32(static_cast<std::int32_t>(d.integer)));
        if (!d.EnumItems().empty()) {
            std::string items;
            // Joins the items the way splitEnumItems takes them apart: "a" and "b" become "a~b".
            // An enum without items gets its number alone.
            for (std::size_t i = 0; i < d.EnumItems().size(); ++i)
                items += (i ? "~" : "") + d.EnumItems()[i];
            values.push_back(Value::string(items));
        }
        break;
    case eFbxLongLong:
    case eFbxULongLong:
    case eFbxTime:
        // These need all 64 bits, so they do not share the 32-bit case above.
        values.push_back(Value::int64(d.integer));
        break;
    case eFbxFloat:
    case eFbxHalfFloat:
        values.push_back(Value::float32(static_cast<float>(d.number[0])));
        break;
    case eFbxDistance:
        values.push_back(Value::float32(static_cast<float>(d.number[0])));
        // The unit follows the number as a text; an empty one is written as centimetres.
        values.push_back(Value::string(d.text.empty() ? std::string("cm") : d.text));
        break;
    case eFbxDouble:
    case eFbxDouble2:
    case eFbxDouble3:
    case eFbxDouble4:
        for (int i = 0; i < d.type.GetComponentCount(); ++i)
            values.push_back(Value::float64(d.number[i]));
        break;
    case eFbxString:
    case eFbxDateTime:
        values.push_back(Value::string(d.text));
        break;
    case eFbxUndefined:
        // Kept from a file whose type this reader does not know: numbers and text as read.
        if (!d.text.empty())
            values.push_back(Value::string(d.text));
        else
            values.push_back(Value::float64(d.number[0]));
        break;
    default:
        break; // object references and compounds carry no value
    }
}

// Files before 7.3 name the light cone angles as older versions did.
const char *fileNameOf(const FbxObject &object, const std::string &name, std::uint32_t version)
{
    // Undoes PropertyNameInScene for light angles. From 7300 on the scene's own names are written.
    if (version < 7300 && object.Is<FbxLight>()) {
        if (name == "InnerAngle")
            return "HotSpot";
        if (name == "OuterAngle")
            return "Cone angle";
    }
    // Points into the caller's string, which must outlive the use of the result.
    return name.c_str();
}

} // namespace

// Writes the properties that differ from the defaults object; with null defaults it writes them
// all. What is left out here has to reach a reader through the template instead.
void SceneWriter::AddProperties(doc::Record &into, const FbxObject &object, const FbxObject *defaults) const
{
    for (FbxProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p)) {
        const FbxPropertyData &d = *p.Data();
        // User-defined properties are written even when the defaults hold an equal one.
        if (defaults && !(d.flags & FbxPropertyFlags::eUserDefined)) {
            const FbxProperty t = defaults->FindProperty(d.name.c_str());
            if (t.IsValid() && sameValue(d, *t.Data()))
                continue;
        }
        // A type this library does not know goes out under the name ReadProperties stored for it,
        // so such a property survives reading and writing.
        const char *typeName = d.type.Valid() ? FbxDataTypeFileName(d.type) : d.FileTypeName().c_str();
        std::vector<Value> values{Value::string(fileNameOf(object, d.name, mSettings.version)), Value::string(typeName), Value::string(d.Label()),
                                  Value::string(flagText(d.flags))};
        appendValues(values, d);
        into.add(doc::Record("P", std::move(values)));
    }
}

} // namespace fbx::io
