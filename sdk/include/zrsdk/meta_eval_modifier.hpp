// Eval modifiers declared by description: the server walks the items the modifier applies to
// and allocates one node per item; each node owns one object of the module's class, which
// binds the channels it reads (mode 1) and writes (mode 2), says whether its binding still
// holds, and evaluates.
//
//   class MyModifier : public CZrEvalModifier {
//       void Bind(CZrUser_Item &item, uint32_t) override { AddChannel(item, "out", 2); }
//       void Evaluate() override { WriteFloat(0, 1.0); }
//   };
//   static CZrMeta_EvalModifier<MyModifier> s_modifier("my.mod");
//   // before registration: s_modifier.AddGraph("my.graph"); s_modifier.AddSimulation();
//
// The items are those of the nearest package meta's type unless SetItemType or a custom
// selection (SelectItem and AddCurrentItem) says otherwise.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta.hpp>
#include <zrsdk/wrappers.hpp>

#include <memory>
#include <set>
#include <string>

constexpr int32_t kZrModeInput = 1;
constexpr int32_t kZrModeOutput = 2;

struct pv_EvalModifier;
struct pv_EvalModifierServer;
struct pv_Meta_EvalModifier;

class CZrEvalModifier : public CZrObject {
public:
    virtual void SelectItem(CZrUser_Item &) {}
    virtual void Bind(CZrUser_Item & /*item*/, uint32_t /*index*/) {}
    virtual bool Validate() { return true; }
    virtual void Evaluate() {}

    // During Bind: the item's channel (looked up; a failure is thrown) joins the channel list.
    void AddChannel(const CZrUser_Item &item, const char *name, int32_t mode);
    void AddChannelIndex(const CZrUser_Item &item, int32_t channel, int32_t mode);
    // During SelectItem: hands the current scene item out again with this index.
    void AddCurrentItem(int32_t value);

    CZrUser_Item &Item() const;
    uint32_t Index() const;
    CZrUser_Evaluation &Evaluation() const;
    CZrUser_Attributes &Attributes() const;
    // The attribute of the channel list's entry at the position.
    int32_t AttributeIndex(int32_t position) const;
    ZrResult ReadInt(int32_t position, int32_t *out) const;
    ZrResult ReadBool(int32_t position, bool *out) const;
    ZrResult ReadFloat(int32_t position, double *out) const;
    ZrResult WriteInt(int32_t position, int32_t value) const;
    ZrResult WriteBool(int32_t position, bool value) const;
    ZrResult WriteFloat(int32_t position, double value) const;
    // Sixteen doubles in the host's row order; a value that cannot be opened throws 0x80000000.
    void ReadMatrix(int32_t position, double *values) const;
    void WriteMatrix(int32_t position, const double *values) const;
    // The described channels read for evaluation, into the structure (meta with a description).
    void ReadDescribed(void *structure) const;
    void SetResult(ZrResult code);

private:
    friend struct pv_EvalModifier;
    friend struct pv_EvalModifierServer;
    pv_EvalModifierServer *m_server = nullptr;
    pv_EvalModifier *m_node = nullptr;
};

class CZrMeta_EvalModifier_Core : public CZrMetaBuilt<CZrMetaServer> {
public:
    explicit CZrMeta_EvalModifier_Core(const char *name);
    ~CZrMeta_EvalModifier_Core() override;

    void AddItemType(const char *name);
    void AddGraph(const char *name);
    void SetItemType(const char *name);
    void SetCustomSelection();
    // Nodes also answer IZrSimulationModifier through the modifier's CZrSimulation base; call
    // before the first server instance.
    void AddSimulation();
    // Tells the scene about this server: entry 30 when `flag`, else entry 29.
    void NotifyScene(const CZrUser_Item &item, bool flag);
    ZrResult NotifyScene(const CZrUser_Scene &scene, bool flag);
    void NotifyScene(void *object, bool flag);

    virtual CZrEvalModifier *NewModifier() = 0;
    pv_Meta_EvalModifier &Record() const { return *m_pv; }

protected:
    CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList>) override;

private:
    std::unique_ptr<pv_Meta_EvalModifier> m_pv;
    std::unique_ptr<CZrMeta> m_simulation;
};

template <class T>
class CZrMeta_EvalModifier : public CZrMeta_EvalModifier_Core {
public:
    explicit CZrMeta_EvalModifier(const char *name) : CZrMeta_EvalModifier_Core(name) { SetGuid(&IID_IZrEvalModifier); }
    CZrEvalModifier *NewModifier() override { return new T(); }
};

// An "evaluator" node below an eval-modifier meta: each node gets an evaluator that evaluates
// the node's modifier in its place.
class CZrModifierEvaluator {
public:
    virtual ~CZrModifierEvaluator() = default;
    virtual void Attach(CZrEvalModifier &modifier) = 0;
    virtual void Evaluate(CZrEvalModifier &modifier) = 0;
};

class CZrMetaEvaluator : public CZrMeta {
public:
    CZrMetaEvaluator() { SetType("evaluator"); }
    virtual CZrModifierEvaluator *NewEvaluator() = 0;
};

// A second base of a modifier class that the host may step through time.
class CZrSimulation {
public:
    virtual ~CZrSimulation() = default;
    virtual bool TestChannels(CZrUser_ChannelRead &) { return true; }
    virtual void Prepare(void * /*a*/, void * /*b*/) {}
    // Must not throw: the host calls it without a net.
    virtual void Finish(void * /*a*/, void * /*b*/) {}
    // Seconds per step; 0 or below: the modifier does not step.
    virtual double TimeStep() { return 0.0; }
    virtual void Advance(void * /*a*/, void * /*b*/) {}
};

// The "interface" node that gives an eval modifier's nodes IZrSimulationModifier.
class meta_Simulation : public CZrMetaBuilt<CZrMeta> {
public:
    meta_Simulation();

protected:
    CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList>) override;
};
