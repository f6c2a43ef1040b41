// Properties70 records: "P: name, type, label, flags, values..." onto an object's properties.
#include "io/scene_reader.hpp"
#include "io/object_access.hpp"

#include <fbx/scene/fbx_light.hpp>

#include <algorithm>

namespace fbx::io {

namespace {

// Letters not listed here are skipped, so an unknown flag costs nothing else in the text. "AL5"
// sets eAnimatable, then reads mask 5 (binary 101) and locks members x and z.
unsigned parseFlags(std::string_view flags)
{
    unsigned out = FbxPropertyFlags::eNone;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        switch (flags[i]) {
        case 'A': out |= FbxPropertyFlags::eAnimatable; break;
        case '+': out |= FbxPropertyFlags::eAnimated | FbxPropertyFlags::eAnimatable; break;
        case 'U': out |= FbxPropertyFlags::eUserDefined; break;
        case 'H': out |= FbxPropertyFlags::eHidden; break;
        case 'L':
        case 'M': {
            // Lock / mute masks of the x, y, z, w members follow as digits.
            const unsigned base = flags[i] == 'L' ? FbxPropertyFlags::eLockedMember0 : FbxPropertyFlags::eMutedMember0;
            unsigned mask = 0;
            // The digits are consumed here by advancing i, so the outer loop resumes at the next
            // letter. A letter without digits leaves the mask at 0 and sets nothing.
            while (i + 1 < flags.size() && flags[i + 1] >= '0' && flags[i + 1] <= '9')
                mask = mask * 10 + static_cast<unsigned>(flags[++i] - '0');
            // Multiplying by the lowest member's bit shifts the mask into place, which needs the
            // four member bits to be adjacent and ascending.
            out |= (mask & 0xFu) * base;
            break;
        }
        default: break;
        }
    }
    return out;
}

// "a~b~" gives "a" and "b": the text is empty after the last separator, so no empty item follows.
// "a~~b" does give an empty item in the middle, which keeps later indices right.
void splitEnumItems(std::string_view text, std::vector<std::string> &items)
{
    items.clear();
    while (!text.empty()) {
        const std::size_t bar = text.find('~');
        items.emplace_back(text.substr(0, bar));
        if (bar == std::string_view::npos)
            break;
        text.remove_prefix(bar + 1);
    }
}

} // namespace

// ReadProperties and ConnectionTarget both translate through here, so values and connections reach
// the same property. The result may be a view of fileName itself and lives no longer than that
// text.
std::string_view PropertyNameInScene(const FbxObject &owner, std::string_view fileName)
{
    if (owner.Is<FbxLight>()) {
        if (fileName == "HotSpot")
            return "InnerAngle";
        if (fileName == "Cone angle")
            return "OuterAngle";
    }
    // Assimp 6 links scale curves to "Lcl Scale".
    if (fileName == "Lcl Scale" && owner.Is<FbxNode>())
        return "Lcl Scaling";
    return fileName;
}

// Runs on templates as well as on an object's own records. A later call overwrites what an earlier
// one set, property by property.
void SceneReader::ReadProperties(FbxObject &object, const doc::Record &record)
{
    FbxObjectAccess::ReserveOwnValues(object, record.children().size());
    for (const doc::Record &p : record.childrenNamed("P")) {
        const auto &values = p.values();
        auto text = [&](std::size_t i) {
            return i < values.size() ? values[i].asString().value_or(std::string_view()) : std::string_view();
        };
        const std::string_view name = PropertyNameInScene(object, text(0));
        if (values.size() < 4 || !values[0].isString()) {
            Warn(p, "property record without name, type, label and flags; ignored");
            continue;
        }
        const std::string_view typeName = text(1);
        FbxProperty prop = object.FindProperty(name);
        if (!prop.IsValid()) {
            FbxDataType type = FbxDataTypeFromFileName(typeName);
            prop = FbxProperty::Create(&object, type, std::string(name).c_str(), std::string(text(2)).c_str());
            // Keeps the unknown type's name so that AddProperties can write it back.
            if (!type.Valid())
                prop.Data()->Extra().fileTypeName = std::string(typeName);
        } else if (!text(2).empty() && text(2) != prop.Data()->Label()) {
            prop.Data()->SetLabel(std::string(text(2)));
        }
        FbxPropertyData &d = *prop.Data();
        // The animated and user-defined bits come from this record alone. The others accumulate: a
        // lock set by the template stays even if the object's own flags omit it.
        d.flags = (d.flags & ~(FbxPropertyFlags::eAnimated | FbxPropertyFlags::eUserDefined)) | parseFlags(text(3));

        // Values: numbers fill the components, texts fill the text (an enum's second text lists
        // its items, a distance's names its unit).
        int numbers = 0;
        bool sawText = false;
        for (std::size_t i = 4; i < values.size(); ++i) {
            const doc::Value &v = values[i];
            if (v.isNumber()) {
                // Integers are stored directly because a double cannot hold each integer above
                // 2^53. Other numbers are clamped just inside the 64-bit range, about 9.22e18,
                // before the cast.
                if (numbers == 0 && v.isInteger())
                    d.integer = *v.asInt();
                else if (numbers == 0)
                    d.integer = static_cast<FbxLongLong>(std::clamp(*v.asNumber(), -9.2e18, 9.2e18));
                // Numbers past the fourth are counted but not stored.
                if (numbers < 4)
                    d.number[numbers] = v.isInteger() ? static_cast<double>(*v.asInt()) : *v.asNumber();
                ++numbers;
            } else if (auto s = v.asBytes()) {
                if (!sawText && d.type.GetType() != eFbxEnum)
                    d.SetText(std::string(*s));
                else if (d.type.GetType() == eFbxEnum)
                    splitEnumItems(*s, d.Extra().enumItems);
                else
                    d.SetText(std::string(*s));
                sawText = true;
            }
        }
        // A bool given as 2 becomes 1 here; number[0] still holds 2.
        if (numbers == 1 && d.type.GetType() == eFbxBool)
            d.integer = d.integer != 0;
        // A record that ends after its flags is no error and keeps the value silently.
        if (numbers == 0 && values.size() > 4 && d.type.GetComponentCount() > 0)
            Warn(p, "property \"" + std::string(name) + "\" of type " + d.type.GetName() + " holds no number; value left as it was");
    }
}

} // namespace fbx::io
