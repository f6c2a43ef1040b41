#include "commands/host_command.hpp"

#include "commands/command_arguments.hpp"
#include "services/message_service.hpp"
#include "services/text_buffer.hpp"

#include <orvo/host_adapter.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/command.h>

#include <cstring>

ORVO_HOST_TABLE(IZrCommand)
ORVO_HOST_TABLE(IZrAttributes)

namespace orvo {
namespace {

constexpr vt_IZrCommand kCommandTable = hostTable_IZrCommand<HostCommand>();
constexpr vt_IZrAttributes kAttributesTable = hostTable_IZrAttributes<HostCommand>();

const std::string kNoText;

} // namespace

HostCommand::HostCommand(std::shared_ptr<HostServices> services, std::vector<ArgumentSpec> arguments)
    : services_(std::move(services))
{
    for (const ArgumentSpec &spec : arguments)
        arguments_.push_back({spec, std::nullopt});
    addFace(IID_IZrCommand, commandFace_, &kCommandTable, this);
    addFace(IID_IZrAttributes, attributesFace_, &kAttributesTable, this);
    message_ = InterfaceRef::adopt((new HostMessage)->primaryInterface());
}

HostCommand::Argument &HostCommand::at(uint32_t index)
{
    if (index >= arguments_.size())
        scene::fail(ZR_E_OUTOFRANGE);
    return arguments_[index];
}

const std::string &HostCommand::argument(uint32_t index) const
{
    return index < arguments_.size() && arguments_[index].value ? *arguments_[index].value : kNoText;
}

bool HostCommand::isSet(uint32_t index) const
{
    return index < arguments_.size() && arguments_[index].value.has_value();
}

ZrResult HostCommand::Message(void **outMessage)
{
    if (!outMessage)
        return ZR_E_INVALID;
    *outMessage = message_.get();
    ZrAddRef(*outMessage);
    return ZR_OK;
}

ZrResult HostCommand::Enable(void *)
{
    return ZR_OK;
}

ZrResult HostCommand::ArgFlags(uint32_t index, uint32_t *outFlags)
{
    const Argument &a = at(index);
    if (!outFlags)
        return ZR_E_INVALID;
    *outFlags = (a.spec.required ? kArgTypeDetermining : 0) | (a.value ? kArgValueSet : 0);
    return ZR_OK;
}

ZrResult HostCommand::ArgResetAll()
{
    for (Argument &a : arguments_)
        a.value.reset();
    return ZR_OK;
}

ZrResult HostCommand::ArgSetTypes()
{
    for (const Argument &a : arguments_)
        if (a.spec.required && !a.value)
            return ZR_E_ARG_UNSET;
    return ZR_OK;
}

ZrResult HostCommand::DialogInit()
{
    return ZR_OK;
}

void HostCommand::Execute(uint32_t)
{
    std::string failure;
    try {
        failure = run();
    } catch (const scene::SceneError &e) {
        failure = "the scene refused it (" + codeText(e.code()) + ")";
    }
    auto **m = message_.as<vt_IZrMessage>();
    (*m)->SetCode(m, failure.empty() ? ZR_OK : ZR_E_FAILED);
    if (!failure.empty()) {
        (*m)->SetMessage(m, "common", nullptr, 2020);
        (*m)->SetArgumentString(m, 1, failure.c_str());
    }
}

uint32_t HostCommand::Count()
{
    return static_cast<uint32_t>(arguments_.size());
}

ZrResult HostCommand::Name(uint32_t index, const char **outName)
{
    const Argument &a = at(index);
    if (!outName)
        return ZR_E_INVALID;
    *outName = a.spec.name;
    return ZR_OK;
}

ZrResult HostCommand::Lookup(const char *name, uint32_t *outIndex)
{
    if (!name || !outIndex)
        return ZR_E_INVALID;
    for (uint32_t i = 0; i < arguments_.size(); ++i)
        if (std::strcmp(arguments_[i].spec.name, name) == 0) {
            *outIndex = i;
            return ZR_OK;
        }
    return ZR_E_NOTFOUND;
}

ZrResult HostCommand::TypeName(uint32_t index, const char **outName)
{
    at(index);
    if (!outName)
        return ZR_E_INVALID;
    *outName = "string";
    return ZR_OK;
}

ZrResult HostCommand::GetString(uint32_t index, char *buffer, uint32_t length)
{
    at(index);
    return copyToBuffer(argument(index), buffer, length);
}

ZrResult HostCommand::SetString(uint32_t index, const char *text)
{
    Argument &a = at(index);
    if (!text)
        return ZR_E_INVALID;
    a.value = text;
    return ZR_OK;
}

} // namespace orvo
