// How one attribute, argument or channel is shown: popup entries, texts, notifiers, commands.
//
//   auto *value = new CZrUIValue;
//   value->AddChoice("fast", "Fast", "Quick and rough");
//   value->SetChoiceValue(1);
//   value->AddNotifier("select.event", "item +vd ");
//   return value;                        // from an attributes' UIValue hook
//
//   class CLayerPopup : public CZrUIListPopup {
//       void FillLists() override { m_userNames.push_back("Layer 1"); }
//   };
//
// A UI value reaches the host only through the hint wrapper (ui_value_hints.hpp), which
// tests every index against the counts first: the indexed operations here may assume a
// valid index. Texts handed out stay owned by the UI value.
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/result.hpp>
#include <zrsdk/wrappers.hpp>

#include <string>
#include <vector>

class CZrDynamicUIValue : public CZrObject {
public:
    enum : uint32_t { kHasChoices = 0x1, kOption = 0x4, kHasCommands = 0x20 };

    virtual uint32_t Flags() = 0;
    virtual uint32_t PopCount() { return 0; }
    virtual const char *PopUserName(uint32_t) { return nullptr; }
    virtual const char *PopInternalName(uint32_t) { return nullptr; }
    virtual const char *PopToolTip(uint32_t) { return nullptr; }
    virtual int32_t PopValue(uint32_t) { return 0; }
    virtual const char *ValueText() { return nullptr; }
    virtual ZrResult IntPair(int32_t *, int32_t *) { return ZR_E_NOTIMPL; }
    virtual ZrResult PopEntryData(uint32_t, void **) { return ZR_E_NOTIMPL; }
    virtual ZrResult PopAuxText(uint32_t, const char **) { return ZR_E_NOTIMPL; }
    virtual bool ItemTest(CZrUser_Item &) { return true; }
    virtual ZrResult TextGroup(char *, char *, char *, char *, char *, uint32_t) { return ZR_E_NOTIMPL; }
    virtual uint32_t NotifierCount() { return 0; }
    virtual ZrResult Notifier(uint32_t, const char **, const char **) { return ZR_E_NOTIMPL; }
    virtual uint32_t CommandCount() { return 0; }
    virtual const char *Command(uint32_t) { return nullptr; }
    virtual const char *BufferText() { return nullptr; }
};

struct pv_UIValue;

// A UI value filled by setters. Texts are copied.
class CZrUIValue : public CZrDynamicUIValue {
public:
    CZrUIValue();
    ~CZrUIValue() override;
    CZrUIValue(const CZrUIValue &) = delete;
    CZrUIValue &operator=(const CZrUIValue &) = delete;

    uint32_t Flags() override;
    uint32_t PopCount() override;
    const char *PopUserName(uint32_t index) override;
    const char *PopInternalName(uint32_t index) override;
    const char *PopToolTip(uint32_t index) override;
    int32_t PopValue(uint32_t index) override;
    const char *ValueText() override;
    ZrResult IntPair(int32_t *first, int32_t *second) override;
    ZrResult PopAuxText(uint32_t index, const char **out) override;
    // 0x8000001E, nothing written, when a group text does not fit the length.
    ZrResult TextGroup(char *a, char *b, char *c, char *d, char *e, uint32_t length) override;
    uint32_t NotifierCount() override;
    ZrResult Notifier(uint32_t index, const char **name, const char **args) override;
    uint32_t CommandCount() override;
    const char *Command(uint32_t index) override;
    const char *BufferText() override;

    // Without a user name the name is shown and the internal name stays empty.
    void AddChoice(const char *name, const char *userName = nullptr, const char *toolTip = nullptr);
    // These two act on the choice added last; there must be one.
    void SetChoiceValue(int32_t value);
    void SetChoiceAuxText(const char *text);
    void ClearChoices();
    void SetIntPair(int32_t first, int32_t second);
    void SetOptionFlag(bool on);
    void SetValueText(const char *text);
    void SetBufferText(const char *text);
    void SetGroupTextsAB(const char *a, const char *b);
    void SetGroupTextsCD(const char *c, const char *d);
    void SetGroupTextE(const char *e);
    void AddNotifier(const char *name, const char *args);
    void AddCommand(const char *command);

private:
    pv_UIValue *m_pv;
};

// A popup whose lists FillLists rebuilds at every PopCount, so it shows the current state.
// An index past a list answers "*O*O*B*".
class CZrUIListPopup : public CZrDynamicUIValue {
public:
    uint32_t Flags() override { return kHasChoices; }
    uint32_t PopCount() override;
    const char *PopUserName(uint32_t index) override;
    // The user name stands in when there are fewer internal names.
    const char *PopInternalName(uint32_t index) override;
    const char *PopToolTip(uint32_t index) override;
    virtual void FillLists() = 0;

protected:
    std::vector<std::string> m_userNames;
    std::vector<std::string> m_internalNames;
    std::vector<std::string> m_toolTips;
};
