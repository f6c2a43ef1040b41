// A property's value, or a fallback when the object has no property of that name.
//
//   const double size = PropertyOr(node, "Size", 100.0);
#pragma once

#include <fbx/fbx.hpp>

template <class T>
T PropertyOr(const fbx::FbxObject *object, const char *name, T fallback)
{
    const fbx::FbxProperty property = object->FindProperty(name);
    return property.IsValid() ? property.Get<T>() : fallback;
}
