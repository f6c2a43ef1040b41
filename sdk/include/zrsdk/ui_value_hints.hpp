// UI values handed to the host as IZrUIValueHints objects.
//
//   void *hints = nullptr;
//   SpawnUIValueHints(new CZrUIValue, &hints, true);   // the host object owns the value
//
// The host object tests every index before the UI value sees it: popup texts past PopCount
// answer "**OOB**", other indexed entries 0x80000015. All such objects come from one factory
// the module keeps under "dyna.uihints".
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/ui_value.hpp>

class CUIValueHintWrapper : public CZrImpl_UIValueHints {
public:
    ~CUIValueHintWrapper() override;

    uint32_t Flags() override;
    int32_t PopCount() override;
    const char *PopUserName(int32_t index) override;
    const char *PopInternalName(int32_t index) override;
    const char *PopToolTip(int32_t index) override;
    ZrResult IntPair(int32_t *first, int32_t *second) override;
    ZrResult PopEntryData(int32_t index, void **out) override;
    ZrResult PopAuxText(int32_t index, const char **out) override;
    ZrResult PopValue(int32_t index, int32_t *out) override;
    ZrResult ValueText(const char **out) override;
    ZrResult ItemTest(void *item) override;
    ZrResult TextGroup(char *a, char *b, char *c, char *d, char *e, uint32_t length) override;
    ZrResult NotifierCount(int32_t *out) override;
    ZrResult Notifier(int32_t index, const char **name, const char **args) override;
    ZrResult CommandCount(int32_t *out) override;
    ZrResult Command(int32_t index, const char **out) override;
    ZrResult BufferText(char *buffer, uint32_t length) override;

    CZrDynamicUIValue *m_value = nullptr;
    bool m_owned = false;

private:
    bool InPopup(int32_t index) const;
};

// Stores a new host object (one reference) around the value; with `owned` it deletes the
// value when the host lets go, else the caller keeps the value alive at least as long.
// Throws 0x80000000 when no object can be made.
void SpawnUIValueHints(CZrDynamicUIValue *value, void **out, bool owned);
