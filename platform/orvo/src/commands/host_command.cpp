/*
 * Implements a command object from a Spec: a list of arguments, an action and an optional query
 * hook. Callers store values by index through the setters, Execute runs the action, and the action
 * reads the values by name through isSet, text and number. Whatever the action returns or throws
 * as a failure goes through report into message_, which Message hands out. values_ runs parallel
 * to the argument list, and an empty entry means the argument is unset.
 */
#include "commands/host_command.hpp"

#include "services/message_service.hpp"
#include "services/text_buffer.hpp"
#include "services/value_service.hpp"

#include <orvo/host_adapter.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/command.h>

#include <cstdio>
#include <cstring>

ORVO_HOST_TABLE(IZrCommand)
ORVO_HOST_TABLE(IZrAttributes)

namespace orvo {
namespace {

constexpr vt_IZrCommand kCommandTable = hostTable_IZrCommand<HostCommand>();
constexpr vt_IZrAttributes kAttributesTable = hostTable_IZrAttributes<HostCommand>();
// ArgFlags adds this bit to the flags of the spec while the argument holds a value, so 0x20 reads
// as 0x10020.
constexpr uint32_t kValueSet = 0x10000;

std::string formatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

// values_ takes its size from spec_, so spec_ must stay declared before it in the class. Every
// index that argument() accepts is then valid in values_ too.
HostCommand::HostCommand(std::shared_ptr<HostServices> services, std::shared_ptr<const Spec> spec)
    : services_(std::move(services)), spec_(std::move(spec)), values_(spec_->arguments.size())
{
    addFace(IID_IZrCommand, commandFace_, &kCommandTable, this);
    addFace(IID_IZrAttributes, attributesFace_, &kAttributesTable, this);
    message_ = InterfaceRef::adopt((new HostMessage)->primaryInterface());
}

// The generator is kept in the services' own directory, so a strong pointer in it would form a
// cycle. Each new command gets a strong pointer from the lock, and a generator called after the
// host is gone answers ZR_E_NOOBJECT. The commands share one Spec but hold their own values.
ServerDirectory::Generator HostCommand::generator(const std::shared_ptr<HostServices> &services, Spec spec)
{
    // The directory outlives no host: hold the services weakly, as the host's other commands do.
    std::weak_ptr<HostServices> weak = services;
    auto shared = std::make_shared<const Spec>(std::move(spec));
    return [weak, shared](const char *, const ZrGuid &, void **out) {
        auto held = weak.lock();
        if (!held)
            return ZR_E_NOOBJECT;
        *out = (new HostCommand(std::move(held), shared))->primaryInterface();
        return ZR_OK;
    };
}

HostScene &HostCommand::scene() const
{
    HostScene *current = services_->selection.scene();
    if (!current)
        throw HostCommandFailure("there is no scene to work on");
    return *current;
}

// Serves as the range check for the indexed methods: null means the index is out of range and
// values_ must not be touched.
const HostCommand::Argument *HostCommand::argument(uint32_t index) const
{
    return index < spec_->arguments.size() ? &spec_->arguments[index] : nullptr;
}

bool HostCommand::isSet(const char *name) const
{
    for (std::size_t i = 0; i < spec_->arguments.size(); ++i)
        if (std::strcmp(spec_->arguments[i].name, name) == 0)
            return values_[i].has_value();
    return false;
}

// Accepts only a stored string; a stored number leads to the same exception as no value. The
// reference points into values_, so it holds only until the argument is stored again or cleared.
const std::string &HostCommand::text(const char *name) const
{
    for (std::size_t i = 0; i < spec_->arguments.size(); ++i)
        if (std::strcmp(spec_->arguments[i].name, name) == 0 && values_[i])
            if (const auto *s = std::get_if<std::string>(&*values_[i]))
                return *s;
    throw HostCommandFailure(std::string("argument '") + name + "' has no value");
}

// A stored integer is widened, so a value from SetInt answers here as well. A stored string is not
// parsed and throws.
double HostCommand::number(const char *name) const
{
    for (std::size_t i = 0; i < spec_->arguments.size(); ++i)
        if (std::strcmp(spec_->arguments[i].name, name) == 0 && values_[i]) {
            if (const auto *d = std::get_if<double>(&*values_[i]))
                return *d;
            if (const auto *n = std::get_if<int32_t>(&*values_[i]))
                return *n;
        }
    throw HostCommandFailure(std::string("argument '") + name + "' has no number");
}

// The added reference belongs to the caller. The object itself is shared, so a later Execute
// changes the message the caller still holds.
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
    const Argument *a = argument(index);
    if (!a || !outFlags)
        return ZR_E_OUTOFRANGE;
    *outFlags = a->flags | (values_[index] ? kValueSet : 0);
    return ZR_OK;
}

ZrResult HostCommand::ArgClear(uint32_t index)
{
    if (!argument(index))
        return ZR_E_OUTOFRANGE;
    values_[index].reset();
    return ZR_OK;
}

ZrResult HostCommand::ArgResetAll()
{
    for (auto &value : values_)
        value.reset();
    return ZR_OK;
}

// The spec fixes the types, so there is nothing to settle from the values.
ZrResult HostCommand::ArgSetTypes()
{
    return ZR_OK;
}

ZrResult HostCommand::DialogInit()
{
    return ZR_OK;
}

ZrResult HostCommand::ArgEnable(uint32_t index)
{
    return argument(index) ? ZR_OK : ZR_E_OUTOFRANGE;
}

// An action may fail by returning a text or by throwing, and both ways meet in report. It is
// called on success too, so that the code of an earlier failure is replaced.
void HostCommand::Execute(uint32_t)
{
    std::string failure;
    try {
        failure = spec_->run(*this);
    } catch (const HostCommandFailure &e) {
        failure = e.what();
    } catch (ZrResult code) {
        char text[64];
        std::snprintf(text, sizeof text, "the scene refused it (0x%08X)", code);
        failure = text;
    }
    report(failure);
}

// The hook builds its whole list before the first AddString, so a HostCommandFailure leaves the
// array as it was. Without a hook the query succeeds and adds nothing.
ZrResult HostCommand::Query(uint32_t index, void *valueArray)
{
    if (!argument(index))
        return ZR_E_OUTOFRANGE;
    if (!spec_->query)
        return ZR_OK;
    auto *array = HostObject::implIfTable<HostValueArray>(valueArray, &HostValueArray::table);
    if (!array)
        return ZR_E_INVALID;
    try {
        for (const std::string &value : spec_->query(*this, index))
            array->AddString(value.c_str());
    } catch (const HostCommandFailure &) {
        return ZR_E_FAILED;
    }
    return ZR_OK;
}

void HostCommand::report(const std::string &failure)
{
    auto **m = message_.as<vt_IZrMessage>();
    (*m)->SetCode(m, failure.empty() ? ZR_OK : ZR_E_FAILED);
    if (!failure.empty()) {
        (*m)->SetMessage(m, "common", nullptr, 2020);
        (*m)->SetArgumentString(m, 1, failure.c_str());
    }
}

uint32_t HostCommand::Count()
{
    return static_cast<uint32_t>(spec_->arguments.size());
}

// Hands out the pointer held in the spec, not a copy for the caller to free.
ZrResult HostCommand::Name(uint32_t index, const char **outName)
{
    const Argument *a = argument(index);
    if (!a || !outName)
        return ZR_E_OUTOFRANGE;
    *outName = a->name;
    return ZR_OK;
}

ZrResult HostCommand::Lookup(const char *name, uint32_t *outIndex)
{
    if (!name || !outIndex)
        return ZR_E_INVALID;
    for (uint32_t i = 0; i < spec_->arguments.size(); ++i)
        if (std::strcmp(spec_->arguments[i].name, name) == 0) {
            *outIndex = i;
            return ZR_OK;
        }
    return ZR_E_NOTFOUND;
}

// A type name other than integer or float counts as a string, a misspelt one included.
ZrResult HostCommand::Type(uint32_t index, uint32_t *outType)
{
    const Argument *a = argument(index);
    if (!a || !outType)
        return ZR_E_OUTOFRANGE;
    const std::string_view type = a->type;
    *outType = type == "integer" ? ZR_VALUE_INT : type == "float" ? ZR_VALUE_FLOAT : ZR_VALUE_STRING;
    return ZR_OK;
}

ZrResult HostCommand::TypeName(uint32_t index, const char **outName)
{
    const Argument *a = argument(index);
    if (!a || !outName)
        return ZR_E_OUTOFRANGE;
    *outName = a->type;
    return ZR_OK;
}

// The value keeps the type of the setter that was used, whatever the spec declares; the getters
// convert on reading.
ZrResult HostCommand::store(uint32_t index, Value value)
{
    if (!argument(index))
        return ZR_E_OUTOFRANGE;
    values_[index] = std::move(value);
    return ZR_OK;
}

// Integers and numbers read as either, an integer from a number by truncation.
template <class T>
ZrResult HostCommand::readNumber(uint32_t index, T *out) const
{
    // Through GetInt a stored 2.9 gives 2 and -2.9 gives -2. An unset argument is ZR_E_NOTFOUND
    // and a stored string ZR_E_INVALID, even when it spells a number.
    if (!argument(index) || !out)
        return ZR_E_OUTOFRANGE;
    if (!values_[index])
        return ZR_E_NOTFOUND;
    if (const auto *n = std::get_if<int32_t>(&*values_[index]))
        *out = static_cast<T>(*n);
    else if (const auto *d = std::get_if<double>(&*values_[index]))
        *out = static_cast<T>(*d);
    else
        return ZR_E_INVALID;
    return ZR_OK;
}

ZrResult HostCommand::GetInt(uint32_t index, int32_t *out)
{
    return readNumber(index, out);
}

ZrResult HostCommand::SetInt(uint32_t index, int32_t value)
{
    return store(index, value);
}

ZrResult HostCommand::GetFloat(uint32_t index, double *out)
{
    return readNumber(index, out);
}

ZrResult HostCommand::SetFloat(uint32_t index, double value)
{
    return store(index, value);
}

// An unset argument reads as empty text here, where the number getters report ZR_E_NOTFOUND;
// ArgFlags tells it apart from a stored empty text. A double is rounded to six significant digits,
// so 1234567.0 reads 1.23457e+06.
ZrResult HostCommand::GetString(uint32_t index, char *buffer, uint32_t length)
{
    if (!argument(index))
        return ZR_E_OUTOFRANGE;
    if (!values_[index])
        return copyToBuffer("", buffer, length);
    const Value &value = *values_[index];
    if (const auto *s = std::get_if<std::string>(&value))
        return copyToBuffer(*s, buffer, length);
    if (const auto *n = std::get_if<int32_t>(&value))
        return copyToBuffer(std::to_string(*n), buffer, length);
    return copyToBuffer(formatNumber(std::get<double>(value)), buffer, length);
}

ZrResult HostCommand::SetString(uint32_t index, const char *text)
{
    if (!text)
        return ZR_E_INVALID;
    return store(index, std::string(text));
}

} // namespace orvo
