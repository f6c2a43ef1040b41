/*
 * Keeps, for each selection type, a list of selected packets as raw byte copies, with the types
 * found by name or code. The host's types are entered at construction; module types are added and
 * dropped later, together with the module object behind them. Edits run under one mutex through a
 * shared helper, and listeners are called after the mutex is released, only when something
 * changed. Pointers handed out refer to the stored bytes, so they last no longer than the packet
 * stays selected.
 */
#include <orvo/selection_store.hpp>

#include <orvo_abi/selection.h>

#include <algorithm>
#include <cstring>

namespace orvo {
namespace {

struct HostTypeRow {
    const char *name;
    uint32_t code;
    uint32_t size;
};

// The host's own codes; module types bring theirs.
constexpr HostTypeRow kHostTypes[] = {
    {"item", ZR_ID4('I', 'T', 'E', 'M'), sizeof(ItemPacket)},
    {"channel", ZR_ID4('C', 'H', 'A', 'N'), sizeof(ChannelPacket)},
    {"vmap", ZR_ID4('V', 'M', 'A', 'P'), sizeof(VMapPacket)},
    {"vertex", ZR_ID4('V', 'E', 'R', 'X'), sizeof(VertexPacket)},
    {"edge", ZR_ID4('E', 'D', 'G', 'E'), sizeof(EdgePacket)},
    {"polygon", ZR_ID4('P', 'O', 'L', 'Y'), sizeof(PolygonPacket)},
    {"cinema", ZR_ID4('C', 'I', 'N', 'E'), sizeof(ScenePacket)},
};

// Compares as many bytes as are stored, padding included, so the caller's packet must be at least
// that long and two packets with equal fields but different padding count as different.
bool samePacket(const std::vector<unsigned char> &stored, const void *packet)
{
    return std::memcmp(stored.data(), packet, stored.size()) == 0;
}

} // namespace

SelectionStore::SelectionStore()
{
    // Host types carry no module object, which is how moduleType tells them apart.
    for (const auto &row : kHostTypes)
        types_.push_back({{row.name, row.code, row.size, true}, {}, {}});
}

SelectionStore::~SelectionStore() = default;

// Refuses a missing selection type interface, a zero code, and a name or code already taken by
// either a host or a module type. On refusal the passed reference is released with the argument.
bool SelectionStore::addModuleType(std::string name, uint32_t code, InterfaceRef type)
{
    auto **t = type.as<vt_IZrSelectionType>();
    if (!t || code == 0)
        return false;
    // Asked before the lock is taken, so that module code does not run while the store is locked.
    const uint32_t size = (*t)->Size(t);
    std::lock_guard lock(mutex_);
    for (const auto &state : types_)
        if (state.info.name == name || state.info.code == code)
            return false;
    // With a size of zero every packet would compare equal, and the type could hold only one.
    if (size == 0)
        return false;
    types_.push_back({{std::move(name), code, size, false}, std::move(type), {}});
    return true;
}

void SelectionStore::dropModuleTypes()
{
    // Declared outside the locked block so that it is destroyed after the lock is gone.
    std::vector<TypeState> dropped;
    {
        std::lock_guard lock(mutex_);
        // Host types move to the front in their old order and the module types form the tail,
        // which is then moved out and erased.
        auto firstModule = std::stable_partition(types_.begin(), types_.end(),
                                                 [](const TypeState &s) { return s.info.hostType; });
        dropped.assign(std::make_move_iterator(firstModule), std::make_move_iterator(types_.end()));
        types_.erase(firstModule, types_.end());
    }
    // Released outside the lock: a module's release may call back into the host.
}

std::optional<SelectionTypeInfo> SelectionStore::typeByName(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    for (const auto &state : types_)
        if (state.info.name == name)
            return state.info;
    return std::nullopt;
}

// The caller gets a reference of its own and must release it. A host type's name gives nullptr,
// just like an unknown one.
void *SelectionStore::moduleType(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    for (const auto &state : types_)
        if (state.info.name == name && state.module) {
            // Added while still locked, so dropModuleTypes cannot release the object between
            // finding it and returning it.
            ZrAddRef(state.module.get());
            return state.module.get();
        }
    return nullptr;
}

std::optional<SelectionTypeInfo> SelectionStore::typeByCode(uint32_t code) const
{
    std::lock_guard lock(mutex_);
    const TypeState *state = find(code);
    return state ? std::optional(state->info) : std::nullopt;
}

// The caller must hold the mutex, and may use the returned pointer only while holding it, since
// adding or dropping types moves the entries.
SelectionStore::TypeState *SelectionStore::find(uint32_t code)
{
    for (auto &state : types_)
        if (state.info.code == code)
            return &state;
    return nullptr;
}

const SelectionStore::TypeState *SelectionStore::find(uint32_t code) const
{
    return const_cast<SelectionStore *>(this)->find(code);
}

// Empties the packets of host types only; module types keep theirs. This happens even when the
// same scene is set again.
void SelectionStore::setScene(HostScene *scene)
{
    std::vector<uint32_t> changed;
    {
        std::lock_guard lock(mutex_);
        scene_ = scene;
        for (auto &state : types_)
            if (state.info.hostType && !state.packets.empty()) {
                state.packets.clear();
                changed.push_back(state.info.code);
            }
    }
    // Only types that had packets are reported, and only after unlocking, so listeners already see
    // the new scene and the empty lists.
    for (uint32_t type : changed)
        notify(type);
}

HostScene *SelectionStore::scene() const
{
    std::lock_guard lock(mutex_);
    return scene_;
}

// The edit runs under the lock and returns whether it altered the state; it must not call back
// into the store. An unknown type gives ZR_E_NOTFOUND without running it.
template <typename Edit>
ZrResult SelectionStore::change(uint32_t type, Edit edit)
{
    {
        std::lock_guard lock(mutex_);
        TypeState *state = find(type);
        if (!state)
            return ZR_E_NOTFOUND;
        if (!edit(*state))
            return ZR_OK;   // nothing changed: no one is told
    }
    notify(type);
    return ZR_OK;
}

// A packet that is already selected keeps its place: selecting A, B and then A again leaves A, B,
// with B still current and no notification.
ZrResult SelectionStore::select(uint32_t type, const void *packet)
{
    if (!packet)
        return ZR_E_INVALID;
    return change(type, [packet](TypeState &state) {
        for (const auto &stored : state.packets)
            if (samePacket(stored, packet))
                return false;
        const auto *bytes = static_cast<const unsigned char *>(packet);
        // Copies exactly packetSize bytes, so the caller may discard its packet afterwards.
        state.packets.emplace_back(bytes, bytes + state.info.packetSize);
        return true;
    });
}

// Deselecting a packet that is not selected succeeds silently. Removing the last one makes the
// packet before it current.
ZrResult SelectionStore::deselect(uint32_t type, const void *packet)
{
    if (!packet)
        return ZR_E_INVALID;
    return change(type, [packet](TypeState &state) {
        auto it = std::find_if(state.packets.begin(), state.packets.end(),
                               [packet](const auto &stored) { return samePacket(stored, packet); });
        if (it == state.packets.end())
            return false;
        state.packets.erase(it);
        return true;
    });
}

ZrResult SelectionStore::clear(uint32_t type)
{
    return change(type, [](TypeState &state) {
        const bool had = !state.packets.empty();
        state.packets.clear();
        return had;
    });
}

// An unknown type gives -1, which keeps it apart from a known type with nothing selected, which
// gives 0.
int32_t SelectionStore::count(uint32_t type) const
{
    std::lock_guard lock(mutex_);
    const TypeState *state = find(type);
    return state ? static_cast<int32_t>(state->packets.size()) : -1;
}

const void *SelectionStore::packetAt(uint32_t type, std::size_t index) const
{
    std::lock_guard lock(mutex_);
    const TypeState *state = find(type);
    if (!state || index >= state->packets.size())
        return nullptr;
    return state->packets[index].data();
}

// The current packet is the one added last; nullptr stands for both an unknown type and an empty
// selection.
const void *SelectionStore::current(uint32_t type) const
{
    std::lock_guard lock(mutex_);
    const TypeState *state = find(type);
    return state && !state->packets.empty() ? state->packets.back().data() : nullptr;
}

int SelectionStore::addListener(Listener listener)
{
    std::lock_guard lock(mutex_);
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void SelectionStore::removeListener(int id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [id](const auto &entry) { return entry.first == id; });
}

// Calls a copy of the list without the lock, so a listener may query the store or add and remove
// listeners. One removed during the round can still be called once more.
void SelectionStore::notify(uint32_t type)
{
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(mutex_);
        for (const auto &entry : listeners_)
            listeners.push_back(entry.second);
    }
    for (const auto &listener : listeners)
        listener(type);
}

} // namespace orvo
