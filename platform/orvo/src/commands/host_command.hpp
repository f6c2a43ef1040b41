// A command of the host's own, described by its arguments and what it does: IZrCommand and
// IZrAttributes over a list of named values, found by `orvo cmd` as the modules' are.
//
//   HostCommand::Spec spec{"select.time", {{"time", "float", kRequired}},
//                          [](HostCommand &c) { setTime(c.number("time")); return std::string(); }};
//   services.servers.add(spec.name, IID_IZrCommand, HostCommand::generator(services, spec));
//
// The action answers an empty text when it worked, else what went wrong, which becomes the
// command's message (code 0x80000000, "common" 2020). An action may throw HostCommandFailure
// for the same. A query (`name:?`) asks the command's `query` hook for that argument's values.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/server_directory.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace orvo {

class HostScene;

// The argument flag that makes `orvo cmd` refuse to run without the argument.
constexpr uint32_t kRequired = 0x20;

class HostCommandFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HostCommand : public HostObject {
public:
    struct Argument {
        const char *name;
        const char *type;   // "string", "integer" or "float"
        uint32_t flags = 0;
    };
    using Value = std::variant<int32_t, double, std::string>;
    struct Spec {
        const char *name;
        std::vector<Argument> arguments;
        std::function<std::string(HostCommand &)> run;
        // The values a query of the argument shows (after the action ran); none by default.
        std::function<std::vector<std::string>(HostCommand &, uint32_t)> query;
    };

    HostCommand(std::shared_ptr<HostServices> services, std::shared_ptr<const Spec> spec);

    static ServerDirectory::Generator generator(const std::shared_ptr<HostServices> &services, Spec spec);

    HostServices &services() const { return *services_; }
    // The scene the commands work on; throws HostCommandFailure when there is none.
    HostScene &scene() const;
    bool isSet(const char *name) const;
    // The argument's value; throws HostCommandFailure when it has none.
    const std::string &text(const char *name) const;
    double number(const char *name) const;

    // IZrCommand
    ZrResult Message(void **outMessage);
    ZrResult Enable(void *message);
    ZrResult ArgFlags(uint32_t index, uint32_t *outFlags);
    ZrResult ArgClear(uint32_t index);
    ZrResult ArgResetAll();
    ZrResult ArgSetTypes();
    ZrResult DialogInit();
    ZrResult ArgEnable(uint32_t index);
    void Execute(uint32_t flags);
    ZrResult Query(uint32_t index, void *valueArray);

    // IZrAttributes
    uint32_t Count();
    ZrResult Name(uint32_t index, const char **outName);
    ZrResult Lookup(const char *name, uint32_t *outIndex);
    ZrResult Type(uint32_t index, uint32_t *outType);
    ZrResult TypeName(uint32_t index, const char **outName);
    ZrResult GetInt(uint32_t index, int32_t *out);
    ZrResult SetInt(uint32_t index, int32_t value);
    ZrResult GetFloat(uint32_t index, double *out);
    ZrResult SetFloat(uint32_t index, double value);
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length);
    ZrResult SetString(uint32_t index, const char *text);

private:
    const Argument *argument(uint32_t index) const;
    ZrResult store(uint32_t index, Value value);
    template <class T>
    ZrResult readNumber(uint32_t index, T *out) const;
    void report(const std::string &failure);

    std::shared_ptr<HostServices> services_;
    std::shared_ptr<const Spec> spec_;
    std::vector<std::optional<Value>> values_;
    InterfaceRef message_;
    HostFace commandFace_, attributesFace_;
};

} // namespace orvo
