// Base of the values an object channel holds (a mesh, a triangle group, a module's value).
//
//   std::unique_ptr<ValueObject> copy = item.object(channel)->clone();
//
// The host adapters may derive from it to hold values that modules create.
#pragma once

#include <memory>

namespace orvo::scene {

class ValueObject {
public:
    virtual ~ValueObject() = default;
    virtual std::unique_ptr<ValueObject> clone() const = 0;

protected:
    ValueObject() = default;
    ValueObject(const ValueObject &) = default;
    ValueObject &operator=(const ValueObject &) = default;
};

} // namespace orvo::scene
