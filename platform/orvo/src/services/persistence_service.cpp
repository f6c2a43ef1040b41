/*
 * Turns a visitor's nested Start, AddValue and End calls into entry objects over the ConfigStore.
 * Configure opens the session and runs the visitor; Start pushes onto a stack, AddValue gives the
 * innermost value its type, and End pops the top into a new HostPersistentEntry. An entry and the
 * values declared inside it share one PersistentEntryState, so Insert or Lookup on the entry
 * decides which stored element the values read and write. Until one of those has succeeded, the
 * getters and setters answer ZR_E_NOTFOUND.
 */
#include "services/persistence_service.hpp"

#include <orvo/host_adapter.hpp>

#include <orvo_abi/visitor.h>

#include <cmath>
#include <utility>
#include <limits>

ORVO_HOST_TABLE(IZrPersistenceService)
ORVO_HOST_TABLE(IZrPersistentEntry)
ORVO_HOST_TABLE(IZrAttributes)

namespace orvo {
namespace {

constexpr vt_IZrPersistentEntry kEntryTable = hostTable_IZrPersistentEntry<HostPersistentEntry>();
constexpr vt_IZrAttributes kAttributesTable = hostTable_IZrAttributes<HostPersistentEntry::Values>();

// The type has one effect after this test: SetInt stores a "boolean" as 0 or 1. The getters and
// SetFloat do not look at it.
bool knownValueType(const std::string &type)
{
    return type == "boolean" || type == "integer" || type == "float";
}

} // namespace

const vt_IZrPersistenceService PersistenceServiceImpl::table =
    hostTable_IZrPersistenceService<PersistenceServiceImpl>();

HostPersistentEntry::HostPersistentEntry(std::shared_ptr<HostServices> services,
                                         std::shared_ptr<PersistentEntryState> state, std::string name,
                                         std::string valueType)
    : services_(std::move(services)), state_(std::move(state)), name_(std::move(name)),
      valueType_(std::move(valueType))
{
    // Both kinds of object carry both faces: a plain entry answers IZrAttributes with a Count of
    // 0, and on a value entry only Append can succeed. The attributes face is given &values_, not
    // this, because its table is built for the nested Values type.
    addFace(IID_IZrPersistentEntry, entryFace_, &kEntryTable, this);
    addFace(IID_IZrAttributes, attributesFace_, &kAttributesTable, &values_);
}

ZrResult HostPersistentEntry::Insert(const char *element)
{
    // An empty name is refused because an empty element string in the shared state means that
    // nothing is current.
    if (isValue() || !element || !*element)
        return ZR_E_INVALID;
    // One stored element per name: a new one replaces the last, so the file does not grow.
    state_->element.element = element;
    services_->config.resetElement(state_->element);
    return ZR_OK;
}

ZrResult HostPersistentEntry::Lookup(const char *element)
{
    if (isValue() || !element || !*element)
        return ZR_E_INVALID;
    // The path is tried on a copy, so a failed Lookup leaves the previous element current for the
    // values.
    ConfigElementPath path = state_->element;
    path.element = element;
    if (!services_->config.hasElement(path))
        return ZR_E_NOTFOUND;
    state_->element = std::move(path);
    return ZR_OK;
}

ZrResult HostPersistentEntry::Append()
{
    if (!isValue())
        return ZR_E_INVALID;
    // Nothing is written here; the answer only tells whether the owning entry has a current
    // element for the setters to store into.
    return state_->element.element.empty() ? ZR_E_NOTFOUND : ZR_OK;
}

uint32_t HostPersistentEntry::Values::Count()
{
    return e_.isValue() ? 1u : 0u;
}

// The gate of the getters and setters. The index comes first, so a plain entry answers
// ZR_E_OUTOFRANGE whatever element is current.
ZrResult HostPersistentEntry::Values::check(uint32_t index) const
{
    if (!e_.isValue() || index != 0)
        return ZR_E_OUTOFRANGE;
    return e_.state_->element.element.empty() ? ZR_E_NOTFOUND : ZR_OK;
}

ZrResult HostPersistentEntry::Values::Name(uint32_t index, const char **outName)
{
    // Only the index half of check() is repeated, so a value can be described before any element
    // is current. The text handed out is the entry's own string and lives no longer than the
    // entry.
    if (!e_.isValue() || index != 0)
        return ZR_E_OUTOFRANGE;
    if (!outName)
        return ZR_E_INVALID;
    *outName = e_.name_.c_str();
    return ZR_OK;
}

ZrResult HostPersistentEntry::Values::TypeName(uint32_t index, const char **outTypeName)
{
    if (!e_.isValue() || index != 0)
        return ZR_E_OUTOFRANGE;
    if (!outTypeName)
        return ZR_E_INVALID;
    *outTypeName = e_.valueType_.c_str();
    return ZR_OK;
}

std::optional<nlohmann::json> HostPersistentEntry::Values::stored() const
{
    return e_.services_->config.value(e_.state_->element, e_.name_);
}

std::optional<nlohmann::json> HostPersistentEntry::Values::storedAs(bool (nlohmann::json::*fits)() const noexcept,
                                                                    const char *expected) const
{
    // A missing value and one of the wrong type both come back empty, and the getters answer
    // ZR_E_NOTFOUND for both; only the wrong type is logged. A stored true read by GetInt, for
    // example, is reported as "boolean, not a whole number".
    auto value = stored();
    if (!value || ((*value).*fits)())
        return value;
    const ConfigElementPath &at = e_.state_->element;
    e_.services_->log.append(LogStore::kEventSubsystem, ZR_LOG_WARNING,
                             "configuration value \"" + at.configuration + "/" + at.entry + "/" + at.element + "/" +
                                 e_.name_ + "\" in \"" + e_.services_->config.file().string() + "\" is " +
                                 value->type_name() + ", not " + expected + "; the default is used");
    return std::nullopt;
}

ZrResult HostPersistentEntry::Values::store(nlohmann::json value)
{
    e_.services_->config.setValue(e_.state_->element, e_.name_, std::move(value));
    return ZR_OK;
}

ZrResult HostPersistentEntry::Values::GetInt(uint32_t index, int32_t *out)
{
    if (ZrResult rc = check(index); ZR_FAILED(rc))
        return rc;
    if (!out)
        return ZR_E_INVALID;
    // Hand-edited files may hold anything: only whole numbers in range read as integers.
    const auto value = storedAs(&nlohmann::json::is_number_integer, "a whole number");
    if (!value)
        return ZR_E_NOTFOUND;
    // Reading into 64 bits lets the range test see the excess: 3000000000 is above 2147483647 and
    // gives ZR_E_INVALID instead of being cut down to some other number.
    const auto number = value->get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        return ZR_E_INVALID;
    *out = static_cast<int32_t>(number);
    return ZR_OK;
}

ZrResult HostPersistentEntry::Values::SetInt(uint32_t index, int32_t value)
{
    if (ZrResult rc = check(index); ZR_FAILED(rc))
        return rc;
    // Any nonzero value becomes 1, so 5 is stored as 1. It is stored as a number and not as a JSON
    // true, which GetInt would turn away.
    if (e_.valueType_ == "boolean")
        return store(value != 0 ? 1 : 0);
    return store(value);
}

ZrResult HostPersistentEntry::Values::GetFloat(uint32_t index, double *out)
{
    if (ZrResult rc = check(index); ZR_FAILED(rc))
        return rc;
    if (!out)
        return ZR_E_INVALID;
    // is_number takes whole numbers too, so a stored 3 reads as 3.0.
    const auto value = storedAs(&nlohmann::json::is_number, "a number");
    if (!value)
        return ZR_E_NOTFOUND;
    *out = value->get<double>();
    return ZR_OK;
}

ZrResult HostPersistentEntry::Values::SetFloat(uint32_t index, double value)
{
    if (ZrResult rc = check(index); ZR_FAILED(rc))
        return rc;
    // JSON has no form for these.
    if (!std::isfinite(value))
        return ZR_E_INVALID;
    return store(value);
}

ZrResult PersistenceServiceImpl::Configure(const char *configuration, void *visitor)
{
    if (!configuration || !*configuration || !visitor)
        return ZR_E_INVALID;
    std::lock_guard lock(mutex_);
    // The recursive mutex lets its own thread in again, so this flag is what stops a Configure
    // made from inside the visitor. Without it the inner call would replace configuration_ and
    // clear the open stack.
    if (configuring_)
        return ZR_E_INVALID;
    if (auto warning = services_->config.takeWarning())
        services_->log.append(LogStore::kEventSubsystem, ZR_LOG_WARNING, *warning);
    // The flag is exchanged only once an error is present, so the read error is logged one time
    // per service object, however often Configure runs.
    if (auto error = services_->config.readError(); error && !std::exchange(readErrorTold_, true))
        services_->log.append(LogStore::kEventSubsystem, ZR_LOG_ERROR, *error);

    configuring_ = true;
    configuration_ = configuration;
    open_.clear();
    auto **host = static_cast<vt_IZrVisitor **>(visitor);
    const ZrResult rc = (*host)->Evaluate(host);
    configuring_ = false;
    // A visitor that stops early may leave items open, and they are dropped here. Entries already
    // handed out by End keep their own share of the state.
    open_.clear();
    return ZR_FAILED(rc) ? rc : ZR_OK;
}

ZrResult PersistenceServiceImpl::Start(const char *name, int32_t kind)
{
    std::lock_guard lock(mutex_);
    if (!configuring_ || !name || !*name)
        return ZR_E_INVALID;
    Open opened{name, {}, nullptr};
    // Kind 1 opens an entry and needs an empty stack; kind 0 opens a value and needs exactly one
    // open item. The stack is therefore at most two deep, which AddValue and End rely on.
    if (kind == 1) {
        // Entries sit directly in the configuration; values directly in an entry.
        if (!open_.empty())
            return ZR_E_INVALID;
        opened.state = std::make_shared<PersistentEntryState>();
        opened.state->element = {configuration_, name, {}};
    } else if (kind == 0) {
        if (open_.size() != 1)
            return ZR_E_INVALID;
        // The pointer is shared, not the path copied, so a later Insert or Lookup on the entry
        // moves its values along.
        opened.state = open_.front().state;
    } else {
        return ZR_E_INVALID;
    }
    open_.push_back(std::move(opened));
    return ZR_OK;
}

ZrResult PersistenceServiceImpl::AddValue(const char *typeName)
{
    std::lock_guard lock(mutex_);
    // Two open items mean that the innermost one is a value. A second call for the same value
    // replaces its type.
    if (!configuring_ || open_.size() != 2 || !typeName || !knownValueType(typeName))
        return ZR_E_INVALID;
    open_.back().valueType = typeName;
    return ZR_OK;
}

ZrResult PersistenceServiceImpl::End(void **outEntry)
{
    std::lock_guard lock(mutex_);
    if (!outEntry)
        return ZR_E_INVALID;
    *outEntry = nullptr;
    if (!configuring_ || open_.empty())
        return ZR_E_INVALID;
    // The item leaves the stack before its type is tested, so a value without a type is closed
    // even though End fails. What is still open after the pop tells that a value was closed, not
    // an entry.
    Open closing = std::move(open_.back());
    open_.pop_back();
    // A value entry needs its type.
    if (!open_.empty() && closing.valueType.empty())
        return ZR_E_INVALID;
    // An entry arrives here with an empty valueType, and that is what makes its isValue() false.
    auto *entry = new HostPersistentEntry(services_, closing.state, closing.name, closing.valueType);
    *outEntry = entry->primaryInterface();
    return ZR_OK;
}

} // namespace orvo
