// A command's argument list: dynamic attributes whose flags word the host reads.
//
//   class CMyArgs : public CZrDynamicArguments {
//   public:
//       CMyArgs()
//       {
//           AddAttribute("mode", "integer");
//           SetFlags(0, kArgTypeDetermining);
//           AddAttribute("value", "integer");
//           SetFlags(1, kArgVariableType);
//       }
//       const char *ArgType(uint32_t index) override { return IntValue(0, 0) ? "float" : nullptr; }
//   };
//
// Flags answers the stored word plus kArgValueSet while the argument holds a value.
// ArgSetTypes gives every variable-type argument the type ArgType names once every
// type-determining argument has a value (else 0x84800002); clearing a type-determining
// argument makes the resolved types stale again. No argument may carry both bits.
#pragma once

#include <zrsdk/dynamic_attributes.hpp>

enum ZrArgFlag : uint32_t {
    kArgVariableType = 0x8,
    kArgTypeDetermining = 0x20,
    kArgValueSet = 0x10000,
    kArgTypesResolved = 0x40000,
};

class CZrDynamicArguments : public CZrDynamicAttributes {
public:
    uint32_t Flags(uint32_t index) override;
    // The value type a variable-type argument takes, or null to keep its type.
    virtual const char *ArgType(uint32_t index);

    void ArgSetTypes();
    void ArgResetAll();
    void ArgClear(uint32_t index);
    // A fresh, unset value of that type (null: the current one); the same type keeps the value.
    void SetArgType(uint32_t index, const char *typeName);
    bool AnyVariableType();

private:
    void ClearResolved(uint32_t index);
};
