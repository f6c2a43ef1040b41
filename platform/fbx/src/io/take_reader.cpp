// Take information and the active stack, read straight from the document so the importer can
// answer before the scene is built.
#include "io/scene_reader.hpp"

#include <fbx/document/object_name.hpp>

namespace fbx::io {

namespace {

// A missing value and one that is not a string both come back as an empty view, so callers can
// compare or copy the result without a check.
std::string_view text(const doc::Record &r, std::size_t i)
{
    const doc::Value *v = r.valueAt(i);
    return v ? v->asString().value_or(std::string_view()) : std::string_view();
}

// The value sits at index 4 of a property record, after the name at index 0. An absent or
// non-integer value counts as 0 ticks.
FbxTime timeValue(const doc::Record &p)
{
    const doc::Value *v = p.valueAt(4);
    return FbxTime(v && v->asInt() ? *v->asInt() : 0);
}

} // namespace

std::vector<FbxTakeInfo> ReadTakeInfos(const doc::Document &document)
{
    std::vector<FbxTakeInfo> takes;
    const doc::Record *objects = document.section("Objects");
    if (!objects)
        return takes;
    for (const doc::Record &stack : objects->childrenNamed("AnimationStack")) {
        FbxTakeInfo &take = takes.emplace_back();
        // Value 1 holds the combined object name, and only its name part is kept, which is what
        // ActiveStackName later compares against.
        take.mName = std::string(doc::splitObjectName(text(stack, 1)).name);
        take.mImportName = take.mName;
        // Declared inside the loop so that a stack lacking one of these properties cannot inherit
        // the times of the stack before it.
        FbxTime ls, le, rs, re;
        if (const doc::Record *props = stack.child("Properties70"))
            for (const doc::Record &p : props->childrenNamed("P")) {
                const std::string_view n = text(p, 0);
                // Properties may come in any order, and a repeated one overwrites the earlier
                // value. The spans are therefore set only after the loop.
                if (n == "LocalStart") ls = timeValue(p);
                else if (n == "LocalStop") le = timeValue(p);
                else if (n == "ReferenceStart") rs = timeValue(p);
                else if (n == "ReferenceStop") re = timeValue(p);
                else if (n == "Description") take.mDescription = std::string(text(p, 4));
            }
        take.mLocalTimeSpan.Set(ls, le);
        take.mReferenceTimeSpan.Set(rs, re);
    }
    return takes;
}

// Tries the document property, then the Takes section, then the first take, and accepts a name
// only if it is among the takes. With takes Walk and Run, a property naming Idle and a Current of
// Run, the answer is Run.
std::string ActiveStackName(const doc::Document &document, const std::vector<FbxTakeInfo> &takes)
{
    auto known = [&](std::string_view name) {
        for (const FbxTakeInfo &t : takes)
            if (t.mName == name)
                return true;
        return false;
    };
    // An unknown name does not end the search: the loop goes on and then falls through to the
    // Takes section.
    if (const doc::Record *docs = document.section("Documents"))
        if (const doc::Record *d = docs->child("Document"))
            if (const doc::Record *props = d->child("Properties70"))
                for (const doc::Record &p : props->childrenNamed("P"))
                    if (text(p, 0) == "ActiveAnimStackName" && known(text(p, 4)))
                        return std::string(text(p, 4));
    if (const doc::Record *takesSection = document.section("Takes"))
        if (const doc::Record *current = takesSection->child("Current"); current && known(text(*current, 0)))
            return std::string(text(*current, 0));
    // A file naming no existing stack still plays its first one rather than losing it all.
    return takes.empty() ? std::string() : std::string(takes.front().mName);
}

} // namespace fbx::io
