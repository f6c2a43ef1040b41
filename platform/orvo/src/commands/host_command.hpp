// The base of the host's own commands that take text arguments: the command and attributes
// faces, a message for the result, and arguments by name.
//
//   class MyCommand : public HostCommand {
//   public:
//       explicit MyCommand(std::shared_ptr<HostServices> s) : HostCommand(std::move(s), {{"name", true}}) {}
//       std::string run() override { return argument(0).empty() ? "no name" : ""; }
//   };
//
// run answers an empty text on success, else what went wrong, which goes into the message
// (code 0x80000000, "common" 2020 with the text). A required argument without a value makes
// the host refuse the command before it runs.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

class HostCommand : public HostObject {
public:
    struct ArgumentSpec {
        const char *name;
        bool required;
    };

    HostCommand(std::shared_ptr<HostServices> services, std::vector<ArgumentSpec> arguments);

    // IZrCommand
    ZrResult Message(void **outMessage);
    ZrResult Enable(void *message);
    ZrResult ArgFlags(uint32_t index, uint32_t *outFlags);
    ZrResult ArgResetAll();
    ZrResult ArgSetTypes();
    ZrResult DialogInit();
    void Execute(uint32_t flags);

    // IZrAttributes: every argument is a text.
    uint32_t Count();
    ZrResult Name(uint32_t index, const char **outName);
    ZrResult Lookup(const char *name, uint32_t *outIndex);
    ZrResult TypeName(uint32_t index, const char **outName);
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length);
    ZrResult SetString(uint32_t index, const char *text);

protected:
    virtual std::string run() = 0;
    // The argument's text; empty when unset.
    const std::string &argument(uint32_t index) const;
    bool isSet(uint32_t index) const;
    HostServices &services() const { return *services_; }
    const std::shared_ptr<HostServices> &sharedServices() const { return services_; }

private:
    struct Argument {
        ArgumentSpec spec;
        std::optional<std::string> value;
    };
    Argument &at(uint32_t index);

    std::shared_ptr<HostServices> services_;
    std::vector<Argument> arguments_;
    InterfaceRef message_;
    HostFace commandFace_, attributesFace_;
};

} // namespace orvo
