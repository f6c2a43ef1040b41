/*
 * Runs the modifiers on a scene and keeps what they write apart from the stored values. rebuild()
 * makes the modifiers and collects the nodes they want; until it has run there is nothing to
 * evaluate. Reading a channel that some node writes then runs all nodes in dependency order,
 * unless the last run was for the same time and the same inputs. One mutex guards the shared
 * state, and as nodes call back into this class during a run on the same thread, it must be one
 * that a thread can lock again.
 */
#include "runtime/evaluator.hpp"

#include "runtime/evaluation_object.hpp"
#include "runtime/view_generation.hpp"

#include <orvo/log_store.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/scene/scene_error.hpp>

#include <orvo_abi/modifier.h>
#include <orvo_abi/scene.h>
#include <orvo_abi/view_object.h>

#include <algorithm>
#include <cstdio>

namespace orvo {

// One modifier at work on one item; the index tells apart several nodes of the same modifier on
// that item. The evaluation pointer is good only as long as held is set. An empty node reference
// marks an entry that was freed or moved elsewhere, which allocate() and rebuild() rely on.
struct Evaluator::Node {
    std::string server;
    scene::Item *item;
    int32_t index;
    InterfaceRef node;           // IZrModifier
    HostEvaluation *evaluation;  // held by `held`
    InterfaceRef held;
};

namespace {

std::string codeText(ZrResult code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

std::string label(const scene::Item &item)
{
    return std::string("'") + (item.name() ? item.name() : item.ident()) + "'";
}

} // namespace

Evaluator::Evaluator(HostServices &services, HostScene &scene) : services_(services), scene_(scene)
{
    scene_.model().setEvaluatedLayer(this);
}

Evaluator::~Evaluator()
{
    // Taken off the scene first, so no evaluated read arrives during the teardown. The output
    // objects are then let go while the nodes that may have made them still exist.
    scene_.model().setEvaluatedLayer(nullptr);
    objectOutputs_.clear();
    for (Node &node : nodes_)
        freeNode(node);
}

void Evaluator::report(const std::string &problem) const
{
    std::lock_guard lock(mutex_);
    // The same text is listed and logged once, even if a node fails in the same way on every run.
    if (!reported_.insert(problem).second)
        return;
    problems_.push_back(problem);
    services_.log.append(LogStore::kEventSubsystem, ZR_LOG_ERROR, problem);
}

std::vector<std::string> Evaluator::problems() const
{
    std::lock_guard lock(mutex_);
    return problems_;
}

std::vector<std::pair<std::string, const scene::Item *>> Evaluator::nodes() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, const scene::Item *>> list;
    for (const Node &node : nodes_)
        list.emplace_back(node.server, node.item);
    return list;
}

bool Evaluator::removed(const scene::Item &item) const
{
    std::lock_guard lock(mutex_);
    // Items are compared by address; the item itself is not looked into.
    return removed_.count(&item) != 0;
}

void Evaluator::freeNode(Node &node)
{
    // A cache the node left with its evaluation is the node's to delete.
    if (void *cache = node.evaluation->cache())
        if (auto **modifier = node.node.as<vt_IZrModifier>())
            (*modifier)->FreeCache(modifier, cache);
    // The node goes before the evaluation it was allocated with, as it may still use it while
    // being released.
    node.node.reset();
    node.held.reset();
}

// The node still binds only items in the scene, and the modifier says it still fits.
bool Evaluator::stillFits(Node &node)
{
    // Removed items are sorted out before the modifier is asked, so Test does not see an item that
    // has left the scene.
    if (removed_.count(node.item))
        return false;
    for (const auto &binding : node.evaluation->bindings())
        if (removed_.count(binding.item))
            return false;
    auto **modifier = node.node.as<vt_IZrModifier>();
    const InterfaceRef item = InterfaceRef::adopt(scene_.itemInterface(*node.item));
    // Only ZR_OK counts as a fit; another success code does not.
    return (*modifier)->Test(modifier, item.get()) == ZR_OK;
}

void Evaluator::forget(const scene::Item &item)
{
    std::lock_guard lock(mutex_);
    // The item is only marked here. Nodes bound to it stay in the list until the next rebuild(),
    // and runs skip those that work on it.
    removed_.insert(&item);
    valid_ = false;
}

void Evaluator::allocate(const std::string &server, InterfaceRef &modifier)
{
    // Appends to nodes_ the nodes this modifier wants now, reusing old ones that still fit. If
    // Reset fails nothing is appended, and rebuild() then frees the old nodes of this modifier.
    auto **m = modifier.as<vt_IZrEvalModifier>();
    const ZrResult reset = (*m)->Reset(m, scene_.sceneInterface());
    if (ZR_FAILED(reset)) {
        report("modifier " + server + " could not start on the scene (" + codeText(reset) + ")");
        return;
    }
    std::vector<Node> kept;
    for (;;) {
        int32_t index = 0;
        void *itemIface = (*m)->NextItem(m, &index);
        if (!itemIface)
            break;
        scene::Item *item = nullptr;
        // itemOf() throws for an interface that is no item of this scene; one such item is
        // reported and the rest still get their nodes.
        try {
            item = &scene_.itemOf(itemIface);
        } catch (const scene::SceneError &) {
            report("modifier " + server + " named an item that is not in the scene");
            continue;
        }
        if (removed_.count(item))
            continue;
        // Entries with an empty node were already reused or freed, so one old node cannot be
        // handed out twice in a rebuild.
        const auto old = std::find_if(nodes_.begin(), nodes_.end(), [&](const Node &n) {
            return n.node && n.server == server && n.item == item && n.index == index;
        });
        if (old != nodes_.end()) {
            if (stillFits(*old)) {
                // A reused node keeps its bindings and its cache, and Alloc is not called for it
                // again.
                kept.push_back(std::move(*old));
                continue;
            }
            freeNode(*old);
        }
        // The evaluation must exist before Alloc, as the node binds its channels on it there.
        auto *evaluation = new HostEvaluation(*this, scene_);
        InterfaceRef held = InterfaceRef::adopt(evaluation->primaryInterface());
        void *made = nullptr;
        const ZrResult rc = (*m)->Alloc(m, itemIface, index, held.get(), &made);
        if (ZR_FAILED(rc) || !made) {
            // An object returned along with a failure is adopted by a temporary, which releases it
            // at once.
            if (made)
                InterfaceRef::adopt(made);
            report("modifier " + server + " could not bind item " + label(*item) + " (" + codeText(rc) + ")");
            continue;
        }
        kept.push_back({server, item, index, InterfaceRef::adopt(made), evaluation, std::move(held)});
    }
    // Appended only now, so the search above sees old nodes alone, and rebuild() finds the new set
    // at the end of the list.
    for (Node &node : kept)
        nodes_.push_back(std::move(node));
}

void Evaluator::rebuild()
{
    std::lock_guard lock(mutex_);
    // Modifiers are made once and kept from one rebuild to the next. One that could not be made is
    // tried again at the next rebuild.
    for (const ServerDirectory::Entry &entry : services_.servers.withInterface(IID_IZrEvalModifier)) {
        if (servers_.count(entry.name))
            continue;
        void *made = nullptr;
        const ZrResult rc = entry.generate(entry.name.c_str(), IID_IZrEvalModifier, &made);
        if (ZR_FAILED(rc) || !made) {
            report("modifier " + entry.name + " could not be made (" + codeText(rc) + ")");
            continue;
        }
        servers_.emplace(entry.name, InterfaceRef::adopt(made));
    }
    // With 3 old nodes, of which 2 are reused, and 1 new one, the list grows to 6: the last 3
    // become the current set, and of the first 3 only the one not moved away is freed.
    const std::size_t before = nodes_.size();
    for (auto &[name, modifier] : servers_)
        allocate(name, modifier);
    // The nodes kept or made were appended; the rest no item asked for any more.
    std::vector<Node> current(std::make_move_iterator(nodes_.begin() + static_cast<std::ptrdiff_t>(before)),
                              std::make_move_iterator(nodes_.end()));
    nodes_.resize(before);
    for (Node &node : nodes_)
        if (node.node)
            freeNode(node);
    nodes_ = std::move(current);
    valid_ = false;
}

// Counts for each node the reads that wait for another node, then takes the nodes that wait for
// nothing and counts down their readers. The lowest index goes first, which keeps the order
// repeatable. If node 0 reads what node 2 writes and node 1 stands alone, the order is 1, 2, 0.
std::vector<std::size_t> Evaluator::order() const
{
    // A node comes after every node that writes a channel it reads.
    std::map<Key, std::size_t> writer;
    // When two nodes write the same channel, emplace keeps the first as its writer.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        for (const auto &b : nodes_[i].evaluation->bindings())
            if (b.mode == kModeWrite)
                writer.emplace(Key{b.item, b.channel}, i);
    std::vector<std::vector<std::size_t>> after(nodes_.size());
    std::vector<std::size_t> waiting(nodes_.size(), 0);
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        for (const auto &b : nodes_[i].evaluation->bindings()) {
            // A node that reads its own output does not wait for itself.
            const auto w = writer.find(Key{b.item, b.channel});
            if (b.mode == kModeRead && w != writer.end() && w->second != i) {
                // Two reads from the same writer are entered and counted twice, so the count still
                // comes down to 0.
                after[w->second].push_back(i);
                ++waiting[i];
            }
        }
    std::vector<std::size_t> ready, sorted;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (!waiting[i])
            ready.push_back(i);
    while (!ready.empty()) {
        const std::size_t next = *std::min_element(ready.begin(), ready.end());
        ready.erase(std::find(ready.begin(), ready.end(), next));
        sorted.push_back(next);
        for (std::size_t j : after[next])
            if (--waiting[j] == 0)
                ready.push_back(j);
    }
    // What still waits is part of a cycle or comes after one, and is missing from the sorted list.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (waiting[i])
            report("modifier " + nodes_[i].server + " on item " + label(*nodes_[i].item) +
                   " reads what it writes through other modifiers: not evaluated");
    return sorted;
}

// The values of every input that no node writes, as a run would read them.
std::vector<scene::ChannelValue> Evaluator::inputs(double time) const
{
    const scene::ChannelAccess access = scene_.model().channels(scene::Action::Edit, time);
    // The values are in node and binding order, so refresh() can compare two lists as a whole.
    // Texts compare by pointer.
    std::vector<scene::ChannelValue> values;
    for (const Node &node : nodes_)
        for (const auto &b : node.evaluation->bindings())
            if (b.mode == kModeRead && !removed_.count(b.item) &&
                b.item->channel(b.channel).kind != scene::ValueKind::Object)
                values.push_back(access.read(*b.item, b.channel));
    return values;
}

void Evaluator::evaluateAt(double time) const
{
    // While this is set, refresh() lets nodes read what was written so far instead of starting
    // another run inside this one.
    evaluating_ = true;
    // Clears the flag on each way out, also when something below throws; left set, it would keep
    // later reads from starting a run.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{evaluating_};
    // Emptied so that a channel no node writes this time does not show the value of an earlier
    // run.
    outputs_.clear();
    objectOutputs_.clear();
    // Set before any node runs, as refresh() compares reads made during the run with it.
    time_ = time;
    for (std::size_t i : order()) {
        const Node &node = nodes_[i];
        if (!node.node || removed_.count(node.item))
            continue;
        node.evaluation->setTime(time);
        auto **modifier = node.node.as<vt_IZrModifier>();
        const ZrResult rc = (*modifier)->Evaluate(modifier);
        // A failure does not stop the nodes after it, and what the node wrote before failing stays
        // in the outputs.
        if (ZR_FAILED(rc))
            report("modifier " + node.server + " failed on item " + label(*node.item) + " (" + codeText(rc) + ")");
    }
    lastInputs_ = inputs(time);
    valid_ = true;
    generateViews();
}

void Evaluator::generateViews() const
{
    // A thread count of zero or less turns the generation off.
    if (viewThreads_ <= 0)
        return;
    for (const auto &[key, object] : objectOutputs_)
        if (const InterfaceRef view = object.query(IID_IZrViewObject))
            generateViewTypes(view.get(), viewThreads_);
}

// Steps the nodes that offer simulation from start to end, one node after the other, and returns
// the step size and the number of steps of each.
std::vector<Evaluator::SimulationRun> Evaluator::simulate(double start, double end)
{
    std::lock_guard lock(mutex_);
    std::vector<SimulationRun> runs;
    const InterfaceRef channels = [&] {
        auto **sceneFace = static_cast<vt_IZrScene **>(scene_.sceneInterface());
        void *read = nullptr;
        return ZR_SUCCEEDED((*sceneFace)->Channels(sceneFace, nullptr, start, &read)) ? InterfaceRef::adopt(read)
                                                                                     : InterfaceRef();
    }();
    for (Node &node : nodes_) {
        const InterfaceRef simulation = node.node.query(IID_IZrSimulationModifier);
        auto **sim = simulation.as<vt_IZrSimulationModifier>();
        // Nodes without the simulation interface, on removed items, or not answering ZR_OK are
        // passed over without a report.
        if (!sim || removed_.count(node.item) || (*sim)->TestChannels(sim, channels.get()) != ZR_OK)
            continue;
        double step = 0.0;
        // The negated test refuses NaN as well as zero and negative steps, with which the loop
        // below would not move forward.
        if (ZR_FAILED((*sim)->TimeStep(sim, &step)) || !(step > 0.0))
            continue;
        double from = start, to = end;
        ZrResult rc = (*sim)->Prepare(sim, &from, &to);
        int steps = 0;
        // Each time is worked out from the step count, not summed up, so rounding errors do not
        // pile up. The thousandth of a step lets the last one land on end despite rounding: from 0
        // to 1 by 0.25 Advance is called 5 times, at 0, 0.25, 0.5, 0.75 and 1. Finish follows even
        // if Prepare or a step failed.
        for (double t = start; ZR_SUCCEEDED(rc) && t <= end + step * 1e-3; t = start + step * ++steps) {
            node.evaluation->setTime(t);
            rc = (*sim)->Advance(sim, &t, node.held.get());
        }
        (*sim)->Finish(sim, &from, &to);
        if (ZR_FAILED(rc))
            report("modifier " + node.server + " failed to step item " + label(*node.item) + " (" + codeText(rc) + ")");
        runs.push_back({node.server, node.item, step, steps});
    }
    // Stepping may have changed what the nodes would put out, so the next read runs them again.
    valid_ = false;
    return runs;
}

void Evaluator::setOutput(const scene::Item &item, std::uint32_t channel, scene::ChannelValue value) const
{
    std::lock_guard lock(mutex_);
    outputs_[Key{&item, channel}] = value;
}

bool Evaluator::refresh(const Key &key, double time) const
{
    // During a run only reads at the run's own time see the outputs; for another time the
    // evaluator has nothing to offer.
    if (evaluating_)
        return time == time_;
    // A channel that no node writes is turned away here, so reading it does not start a run.
    const bool written = std::any_of(nodes_.begin(), nodes_.end(), [&](const Node &node) {
        const auto &bs = node.evaluation->bindings();
        return std::any_of(bs.begin(), bs.end(), [&](const HostEvaluation::Binding &b) {
            return b.mode == kModeWrite && b.item == key.first && b.channel == key.second;
        });
    });
    if (!written)
        return false;
    // The inputs are read and compared last, only when the results are still valid and the time is
    // the same.
    if (!valid_ || time != time_ || inputs(time) != lastInputs_)
        evaluateAt(time);
    return true;
}

std::optional<scene::ChannelValue> Evaluator::value(const scene::Item &item, std::uint32_t channel, double time) const
{
    std::lock_guard lock(mutex_);
    const Key key{&item, channel};
    if (!refresh(key, time))
        return std::nullopt;
    const auto found = outputs_.find(key);
    // A node can bind a channel for writing and then not write it in this run; there is no value
    // then.
    if (found == outputs_.end())
        return std::nullopt;
    return found->second;
}

void *Evaluator::objectValue(const scene::Item &item, std::uint32_t channel, double time) const
{
    std::lock_guard lock(mutex_);
    const Key key{&item, channel};
    if (!refresh(key, time))
        return nullptr;
    const auto found = objectOutputs_.find(key);
    if (found == objectOutputs_.end() || !found->second)
        return nullptr;
    // The added reference belongs to the caller, who must release it or adopt it as
    // objectOutputs() does.
    ZrAddRef(found->second.get());
    return found->second.get();
}

void Evaluator::setObjectOutput(const scene::Item &item, std::uint32_t channel, void *object) const
{
    std::lock_guard lock(mutex_);
    // Takes a reference of its own, so the node may release the object after the call. Null is
    // stored as an empty entry, which objectValue() answers with null.
    objectOutputs_[Key{&item, channel}] = object ? InterfaceRef::retain(object) : InterfaceRef();
}

std::vector<Evaluator::ObjectOutput> Evaluator::objectOutputs(double time) const
{
    std::lock_guard lock(mutex_);
    std::vector<ObjectOutput> list;
    // The first objectValue() call may run the nodes; the lock taken above is then held
    // throughout. Outputs without an object are listed too, with an empty reference.
    for (const Node &node : nodes_)
        for (const auto &b : node.evaluation->bindings())
            if (b.mode == kModeWrite && !removed_.count(b.item) && b.item->channel(b.channel).kind == scene::ValueKind::Object)
                list.push_back({b.item, b.channel, InterfaceRef::adopt(objectValue(*b.item, b.channel, time))});
    return list;
}

std::vector<Evaluator::Output> Evaluator::outputs(double time) const
{
    std::lock_guard lock(mutex_);
    std::vector<Output> list;
    // Values are read through the scene, so an output that was bound but not written is listed as
    // well. A channel bound for writing by two nodes appears twice.
    for (const Node &node : nodes_)
        for (const auto &b : node.evaluation->bindings())
            if (b.mode == kModeWrite && !removed_.count(b.item) &&
                b.item->channel(b.channel).kind != scene::ValueKind::Object)
                list.push_back({b.item, b.channel, scene_.model().channels(scene::Action::Evaluated, time).read(*b.item, b.channel)});
    return list;
}

} // namespace orvo
