/*
 * Stores what a control shows: popup choices, texts, an integer pair, notifiers and commands. The
 * setters write to pv_UIValue and the query methods read from it, mostly reporting absent data as
 * null or ZR_E_NOTIMPL. CZrUIListPopup is a separate popup that refills its lists each time
 * PopCount is called, so the count must be asked before names and tips.
 */
#include <zrsdk/ui_value.hpp>

#include <algorithm>

namespace {

// Lets callers tell missing text by a null pointer. The pointer refers to the stored string and is
// valid only until that string changes.
const char *TextOrNull(const std::string &text)
{
    return text.empty() ? nullptr : text.c_str();
}

const char kOutOfBounds[] = "*O*O*B*";

} // namespace

struct ChoiceEntry {
    std::string internalName;
    std::string userName;
    std::string toolTip;
    std::string auxText;
    int32_t value = 0;
};

struct pv_UIValue {
    std::vector<ChoiceEntry> choices;
    // Points into choices at the entry added last. Growing the vector can move its entries, so
    // AddChoice sets this again after each push.
    ChoiceEntry *current = nullptr;
    std::string valueText;
    std::string bufferText;
    int32_t first = 0;
    int32_t second = 0;
    bool option = false;
    // Tells a pair that was never set from one set to 0 and 0.
    bool pairPresent = false;
    std::string group[5];
    // The name and the arguments of one notifier share an index in these two vectors; AddNotifier
    // adds to both.
    std::vector<std::string> notifierNames;
    std::vector<std::string> notifierArgs;
    std::vector<std::string> commands;
};

CZrUIValue::CZrUIValue() : m_pv(new pv_UIValue) {}

CZrUIValue::~CZrUIValue()
{
    delete m_pv;
}

// Worked out from the contents on each call, so setters and ClearChoices have no flags to keep up
// to date.
uint32_t CZrUIValue::Flags()
{
    uint32_t flags = 0;
    if (!m_pv->choices.empty())
        flags |= kHasChoices;
    if (m_pv->option)
        flags |= kOption;
    if (!m_pv->commands.empty())
        flags |= kHasCommands;
    return flags;
}

uint32_t CZrUIValue::PopCount()
{
    return static_cast<uint32_t>(m_pv->choices.size());
}

// The index is not checked in this or the other per-choice queries and must be below PopCount.
// CUIValueHintWrapper makes that check for calls through it.
const char *CZrUIValue::PopUserName(uint32_t index)
{
    return TextOrNull(m_pv->choices[index].userName);
}

const char *CZrUIValue::PopInternalName(uint32_t index)
{
    return TextOrNull(m_pv->choices[index].internalName);
}

const char *CZrUIValue::PopToolTip(uint32_t index)
{
    return TextOrNull(m_pv->choices[index].toolTip);
}

int32_t CZrUIValue::PopValue(uint32_t index)
{
    return m_pv->choices[index].value;
}

const char *CZrUIValue::ValueText()
{
    return TextOrNull(m_pv->valueText);
}

const char *CZrUIValue::BufferText()
{
    return TextOrNull(m_pv->bufferText);
}

ZrResult CZrUIValue::IntPair(int32_t *first, int32_t *second)
{
    if (!m_pv->pairPresent)
        return ZR_E_NOTIMPL;
    *first = m_pv->first;
    *second = m_pv->second;
    return ZR_OK;
}

// The out pointer is written only when the choice has auxiliary text.
ZrResult CZrUIValue::PopAuxText(uint32_t index, const char **out)
{
    const std::string &text = m_pv->choices[index].auxText;
    if (text.empty())
        return ZR_E_NOTIMPL;
    *out = text.c_str();
    return ZR_OK;
}

ZrResult CZrUIValue::TextGroup(char *a, char *b, char *c, char *d, char *e, uint32_t length)
{
    // All texts are copied or none. One length covers every buffer, so it must fit the longest
    // text and its terminator: if the longest has 7 characters, a length of 7 is refused and 8 is
    // enough.
    size_t longest = 0;
    for (const std::string &text : m_pv->group)
        longest = std::max(longest, text.size());
    if (length < longest + 1)
        return ZR_E_SHORTBUFFER;
    char *buffers[5] = {a, b, c, d, e};
    for (int i = 0; i < 5; ++i)
        CopyStringToBuffer(m_pv->group[i], buffers[i], length);
    return ZR_OK;
}

uint32_t CZrUIValue::NotifierCount()
{
    return static_cast<uint32_t>(m_pv->notifierNames.size());
}

ZrResult CZrUIValue::Notifier(uint32_t index, const char **name, const char **args)
{
    if (index >= m_pv->notifierNames.size())
        return ZR_E_OUTOFRANGE;
    *name = m_pv->notifierNames[index].c_str();
    *args = m_pv->notifierArgs[index].c_str();
    return ZR_OK;
}

uint32_t CZrUIValue::CommandCount()
{
    return static_cast<uint32_t>(m_pv->commands.size());
}

// The index must be below CommandCount; it is not tested here.
const char *CZrUIValue::Command(uint32_t index)
{
    return m_pv->commands[index].c_str();
}

void CZrUIValue::AddChoice(const char *name, const char *userName, const char *toolTip)
{
    ChoiceEntry entry;
    // With two names the first is the internal one. A single name is the one the user sees, and
    // the internal name stays empty, so PopInternalName returns null for that choice.
    if (userName) {
        entry.internalName = name;
        entry.userName = userName;
    } else {
        entry.userName = name;
    }
    if (toolTip)
        entry.toolTip = toolTip;
    m_pv->choices.push_back(std::move(entry));
    m_pv->current = &m_pv->choices.back();
}

// Applies to the choice added last, as does SetChoiceAuxText. AddChoice must come first, and again
// after ClearChoices, because current is null until then.
void CZrUIValue::SetChoiceValue(int32_t value)
{
    m_pv->current->value = value;
}

void CZrUIValue::SetChoiceAuxText(const char *text)
{
    m_pv->current->auxText = text;
}

void CZrUIValue::ClearChoices()
{
    m_pv->choices.clear();
    m_pv->current = nullptr;
}

void CZrUIValue::SetIntPair(int32_t first, int32_t second)
{
    m_pv->first = first;
    m_pv->second = second;
    m_pv->pairPresent = true;
}

void CZrUIValue::SetOptionFlag(bool on)
{
    m_pv->option = on;
}

// The text is copied and must not be null, which std::string can't be assigned from. The same
// holds for the other text setters.
void CZrUIValue::SetValueText(const char *text)
{
    m_pv->valueText = text;
}

void CZrUIValue::SetBufferText(const char *text)
{
    m_pv->bufferText = text;
}

void CZrUIValue::SetGroupTextsAB(const char *a, const char *b)
{
    m_pv->group[0] = a;
    m_pv->group[1] = b;
}

void CZrUIValue::SetGroupTextsCD(const char *c, const char *d)
{
    m_pv->group[2] = c;
    m_pv->group[3] = d;
}

void CZrUIValue::SetGroupTextE(const char *e)
{
    m_pv->group[4] = e;
}

void CZrUIValue::AddNotifier(const char *name, const char *args)
{
    m_pv->notifierNames.emplace_back(name);
    m_pv->notifierArgs.emplace_back(args);
}

void CZrUIValue::AddCommand(const char *command)
{
    m_pv->commands.emplace_back(command);
}

uint32_t CZrUIListPopup::PopCount()
{
    // Cleared first because FillLists starts from empty lists on every call; otherwise entries
    // would pile up. Text pointers handed out earlier end here.
    m_userNames.clear();
    m_internalNames.clear();
    m_toolTips.clear();
    FillLists();
    return static_cast<uint32_t>(m_userNames.size());
}

const char *CZrUIListPopup::PopUserName(uint32_t index)
{
    return index < m_userNames.size() ? m_userNames[index].c_str() : kOutOfBounds;
}

const char *CZrUIListPopup::PopInternalName(uint32_t index)
{
    if (index < m_internalNames.size())
        return m_internalNames[index].c_str();
    // FillLists may supply fewer internal names than user names, and the user name then serves as
    // both.
    return PopUserName(index);
}

const char *CZrUIListPopup::PopToolTip(uint32_t index)
{
    // An empty tip gives null, meaning no tip, while an index past the list gives the marker text.
    return index < m_toolTips.size() ? TextOrNull(m_toolTips[index]) : kOutOfBounds;
}
