// The evaluation of the modules' modifiers over one scene.
//
// For every eval-modifier server (first interface IZrEvalModifier) the evaluator asks which
// items it applies to (Reset, then NextItem until null) and allocates a node for each (Alloc
// with an evaluation object that records the channels the node reads and writes). Evaluated
// reads of a channel a node writes run the nodes, inputs before the nodes that read their
// outputs, whenever an input value or the time differs from the last run; other reads pass
// through. When items come or go the nodes are checked again: a node whose item or bound
// items are gone is freed, one whose Test answers 1 is allocated again. Failures (an Alloc or
// an Evaluate answering a failure, channels bound in a cycle, a read of a deleted item) go to
// the event log once each and leave the outputs at their stored values. A view object a run
// publishes has its view types generated right away, on several threads at once.
#pragma once

#include <orvo/host_scene.hpp>
#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/scene/scene.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvo {

class HostEvaluation;

class Evaluator : public scene::EvaluatedLayer {
public:
    Evaluator(HostServices &services, HostScene &scene);
    ~Evaluator() override;
    Evaluator(const Evaluator &) = delete;
    Evaluator &operator=(const Evaluator &) = delete;

    // The items changed: nodes are checked, freed and allocated again as needed.
    void rebuild();
    // The item left the scene: nothing reads or writes it any more.
    void forget(const scene::Item &item);
    bool removed(const scene::Item &item) const;

    std::optional<scene::ChannelValue> value(const scene::Item &item, std::uint32_t channel,
                                             double time) const override;
    void *objectValue(const scene::Item &item, std::uint32_t channel, double time) const override;

    struct Output {
        const scene::Item *item;
        std::uint32_t channel;
        scene::ChannelValue value;
    };
    // Every channel a node writes, evaluated at the time, in node order.
    std::vector<Output> outputs(double time) const;
    struct ObjectOutput {
        const scene::Item *item;
        std::uint32_t channel;
        InterfaceRef object;     // empty when the run stored none
    };
    // Every object channel a node writes, evaluated at the time, in node order.
    std::vector<ObjectOutput> objectOutputs(double time) const;
    struct SimulationRun {
        std::string server;
        const scene::Item *item;
        double step;
        int steps;
    };
    // Steps every node that answers IZrSimulationModifier and accepts the scene's channels
    // from `start` to `end` (inclusive, within a thousandth of a step) at its own time step:
    // Prepare(&start, &end), Advance(&time, its attributes) for each step in turn, Finish. The
    // outputs are evaluated again afterwards. A node that steps by 0 or less is left out.
    std::vector<SimulationRun> simulate(double start, double end);
    // Threads per view type that generate a published view object after each run (2 by
    // default); 0 leaves the view objects as the run published them.
    void setViewThreads(int perType) { viewThreads_ = perType; }
    // What went wrong so far, in order, each once.
    std::vector<std::string> problems() const;
    // Nodes allocated now: (server, item).
    std::vector<std::pair<std::string, const scene::Item *>> nodes() const;

    // Called by the evaluation objects while a node evaluates.
    void setOutput(const scene::Item &item, std::uint32_t channel, scene::ChannelValue value) const;
    // Keeps its own reference to the object.
    void setObjectOutput(const scene::Item &item, std::uint32_t channel, void *object) const;
    void report(const std::string &problem) const;

private:
    struct Node;
    using Key = std::pair<const scene::Item *, std::uint32_t>;

    void freeNode(Node &node);
    bool stillFits(Node &node);
    void allocate(const std::string &server, InterfaceRef &modifier);
    void evaluateAt(double time) const;
    // The view objects the run published generate every view type on the host's threads.
    void generateViews() const;
    std::vector<std::size_t> order() const;
    std::vector<scene::ChannelValue> inputs(double time) const;

    HostServices &services_;
    HostScene &scene_;
    std::map<std::string, InterfaceRef> servers_;   // one IZrEvalModifier each
    std::vector<Node> nodes_;
    std::unordered_set<const scene::Item *> removed_;

    int viewThreads_ = 2;
    mutable std::recursive_mutex mutex_;
    mutable bool evaluating_ = false;
    mutable bool valid_ = false;
    mutable double time_ = 0.0;
    mutable std::vector<scene::ChannelValue> lastInputs_;
    mutable std::map<Key, scene::ChannelValue> outputs_;
    mutable std::map<Key, InterfaceRef> objectOutputs_;
    // Runs the nodes when the channel is an output and the run is stale; false for no output.
    bool refresh(const Key &key, double time) const;
    mutable std::vector<std::string> problems_;
    mutable std::set<std::string> reported_;
};

} // namespace orvo
