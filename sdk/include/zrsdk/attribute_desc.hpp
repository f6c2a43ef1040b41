// A table of named values from which the library declares channels and command arguments and
// reads their values back into a plain structure: item channels and their UI, modifier
// channels and evaluation values, command arguments, and attributes over the structure.
//
//   struct Args { int32_t count; bool countSet; std::string label; };
//   desc.Add("count", "integer");
//   desc.SetDefaultInt(3);
//   desc.SetMinInt(1, true);                 // values read are raised to 1
//   desc.SetMemberInt(offsetof(Args, count));
//   desc.SetIsSetMember(offsetof(Args, countSet));
//   desc.Add("label", "string");
//   desc.SetMemberString(offsetof(Args, label));
//   desc.SetChannelUI(new CMyLabelUI);       // the description owns handlers
//   ...
//   desc.ReadArguments(store, &args);
//
// Setters act on the record added last (call Add first); a later call of a setter replaces
// the earlier value. Records are numbered in the order of addition; that number is the
// argument's index in the store, which must be empty when SetupArguments runs. The table is
// built once and only read afterwards; Table() is how the library's users walk it.
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/ui_value.hpp>
#include <zrsdk/wrappers.hpp>

#include <memory>
#include <string>
#include <vector>

class CZrCommand;
class CZrDynamicArguments;
class CZrDynamicAttributes;

// The module's answers to the UI questions of one described argument.
class CZrArgumentUIHandler : public CZrObject {
public:
    virtual void Query(CZrCommand &) {}
    virtual const char *ArgType(CZrCommand &) { return nullptr; }
    virtual bool Enabled(CZrCommand &) { return true; }
    virtual bool UIHints(CZrCommand &, CZrUser_UIHints &) { return false; }
    virtual CZrDynamicUIValue *UIValue(CZrCommand &) { return nullptr; }
};

// The module's answers to the UI questions of one described channel.
class CZrChannelUIHandler : public CZrObject {
public:
    virtual bool Enabled(CZrUser_Item &, CZrUser_ChannelRead &, CZrUser_Message &) { return true; }
    // True when the handler gave the hints itself.
    virtual bool UIHints(CZrUser_UIHints &) { return false; }
    virtual CZrDynamicUIValue *UIValue() { return nullptr; }

    // The channel's name, set when the handler is attached to its record.
    const char *name = nullptr;
};

enum class ZrDefaultKind : int32_t { None = 0, Int = 1, Bool = 2, Float = 3, String = 4, Array = 5 };

// How a record's value is kept in the user structure.
enum class ZrMemberKind : int32_t {
    None = 0,
    Int = 1,      // int32_t
    Bool = 2,     // one-byte bool
    Float = 3,    // double
    String = 4,   // std::string
    Vector = 5,   // one double per component letter
    Object = 6,   // a wrapper (CZrLocalizedObject) taking the value object
};

// How a modifier channel reaches its member.
enum class ZrModMode : int32_t { PerComponent = 0, Setup = 1, Whole = 2, Time = 3 };

// How a boolean member reads as text.
enum class ZrBoolStyle : int32_t { Words = 0, Check = 1, Visible = 2 };

// A modifier flag: the channel is read at set-up.
constexpr int32_t kZrModSetupFlag = 4;

struct pv_AttributeDesc {
    struct Dependency {
        std::string channel;
        std::string itemType;      // empty when noItemType
        bool noItemType = true;
    };

    struct Attr : CZrObject {
        // The handlers go first, in this order.
        ~Attr() override;

        Attr *next = nullptr;
        Attr *prev = nullptr;
        std::string name;
        std::string typeName;        // handed to the host unchanged
        int32_t index = 0;
        bool isChannel = true;
        bool useStorage = false;
        const char *vectorText = nullptr;   // borrowed component letters; null for a scalar
        int32_t vectorLength = 0;
        const ZrTextHint *hints = nullptr;  // borrowed
        int32_t argFlags = 0;
        ZrBoolStyle boolStyle = ZrBoolStyle::Words;
        ZrDefaultKind defaultKind = ZrDefaultKind::None;
        double defaultFloat = 0.0;
        int32_t defaultInt = 0;             // also the boolean default, as 0 or 1
        std::string defaultString;
        std::unique_ptr<int64_t[]> defaultArray;
        int32_t defaultCount = 0;
        bool isEval = false;
        int32_t evalFlags = 0;
        int32_t evalOffset = 0;
        ZrMemberKind memberKind = ZrMemberKind::None;
        int32_t memberOffset = 0;
        bool hasSetMember = false;
        int32_t setMemberOffset = 0;
        bool isModChannel = false;
        int32_t modFlags = 0;
        ZrModMode modMode = ZrModMode::PerComponent;
        bool isLinked = false;
        int32_t linkIndex = 0;
        std::vector<Dependency> dependencies;
        std::unique_ptr<CZrChannelUIHandler> channelUI;
        std::unique_ptr<CZrArgumentUIHandler> argumentUI;
        std::unique_ptr<CZrDynamicUIValue> valueHints;
        double minFloat = 0.0;
        int32_t minInt = 0;
        bool hasMin = false;     // reaches the UI hints
        bool clampMin = false;   // values written into a structure are raised to it
        bool minIsInt = false;   // which of the two numbers was given
        double maxFloat = 0.0;
        int32_t maxInt = 0;
        bool hasMax = false;
        bool clampMax = false;
        bool maxIsInt = false;
        int32_t hintFlags = 0;
    };

    Attr *first = nullptr;
    Attr *last = nullptr;
    int32_t count = 0;
    Attr *current = nullptr;
    bool hasChannelUI = false;
    void *service = nullptr;   // the channel value service; null before the host's context
};

class CZrAttributeDesc {
public:
    CZrAttributeDesc();
    ~CZrAttributeDesc();
    CZrAttributeDesc(const CZrAttributeDesc &) = delete;
    CZrAttributeDesc &operator=(const CZrAttributeDesc &) = delete;

    void Add(const char *name, const char *typeName);
    // A record "-time-" of type "time": no channel, a modifier's time member at the offset.
    void AddTime(size_t offset);

    // Borrowed: the letters and the table must outlive the description.
    void SetVector(const char *letters);
    void SetHints(const ZrTextHint *hints);
    void SetStorage();
    void SetArgFlags(uint32_t flags);
    void SetBoolStyle(ZrBoolStyle style);
    void SetDefaultInt(int32_t value);
    void SetDefaultBool(bool value);
    void SetDefaultFloat(double value);
    void SetDefaultString(const char *value);
    void SetDefaultString(const std::string &value);
    // Copies exactly eight values.
    void SetDefaultArray(const int64_t *values);
    // Where the value goes in the structure ReadArguments fills; the member must be of the kind.
    void SetMemberInt(size_t offset);
    void SetMemberBool(size_t offset);
    void SetMemberFloat(size_t offset);
    void SetMemberString(size_t offset);
    void SetMemberVector(size_t offset);
    // A wrapper (CZrLocalizedObject) member that takes the argument's value object. A structure
    // holding a wrapper is no standard layout: measure offsets on an instance, not with offsetof.
    void SetMemberObject(size_t offset);
    // A bool member that tells whether the argument has a value.
    void SetIsSetMember(size_t offset);
    void SetEvalChannel(int32_t flags);
    // A modifier channel read per component, whole, or at set-up (which sets kZrModSetupFlag).
    void SetModMember(int32_t flags, size_t offset);
    void SetModMemberWhole(int32_t flags, size_t offset);
    void SetModMemberSetup(int32_t flags, size_t offset);
    void SetLinked();
    // The description owns the handlers and the value hints.
    void SetChannelUI(CZrChannelUIHandler *handler);
    void SetArgumentUI(CZrArgumentUIHandler *handler);
    void SetValueHints(CZrDynamicUIValue *hints);
    void SetHintFlags(int32_t flags);
    // With `clamp`, values written into a structure are held to the limit; answer true.
    bool SetMinInt(int32_t value, bool clamp);
    bool SetMaxInt(int32_t value, bool clamp);
    bool SetMinFloat(double value, bool clamp);
    bool SetMaxFloat(double value, bool clamp);
    // A channel the current one's UI depends on, of the item type when one is given.
    void AddDependency(const char *channel, const char *itemType);

    int32_t Count() const;
    ZrResult Count(int32_t *out) const;
    // 0x80000015 when no record matches; the first match wins.
    const char *NameByIndex(int32_t index) const;
    int32_t IndexByName(const char *name) const;
    bool HasChannelUI() const;
    const pv_AttributeDesc &Table() const { return *m_pv; }

    // Arguments: one per record, with its hints and flags, in a store that is empty before.
    void SetupArguments(CZrDynamicAttributes &store) const;
    // Every unset argument gets its described default; answers 0.
    ZrResult ApplyArgumentDefaults(CZrDynamicAttributes &store) const;
    // Reads every described member, clamped, then the set flags; store index errors are thrown.
    void ReadArguments(CZrDynamicAttributes &store, void *structure) const;
    void ReadArgumentSetFlags(CZrDynamicAttributes &store, void *structure) const;

    // The per-argument UI questions; 0x80000015 for an index no record has.
    void ArgumentQuery(uint32_t index, CZrCommand &command) const;
    const char *ArgumentType(uint32_t index, CZrCommand &command) const;
    bool ArgumentEnabled(uint32_t index, CZrCommand &command) const;
    // The handler's hints, else the described limits.
    void ArgumentHints(uint32_t index, CZrUser_UIHints &hints, CZrCommand &command) const;
    CZrDynamicUIValue *ArgumentValueHints(uint32_t index, CZrCommand &command) const;

    // Channels: every channel record declared through the host's add-channel object; answers 0.
    ZrResult SetupChannels(void *addChannel) const;
    // The channel UI questions by channel name; a name no record has throws 0x80000001.
    // Enabled: 0, or 0x84800004 (also set on the message) when the handler says no.
    ZrResult ChannelEnabled(const char *channel, void *item, void *channelRead, void *message) const;
    int32_t DependencyCount(const char *channel) const;
    // The item type is null for a dependency on a channel of the same item.
    void Dependency(const char *channel, int32_t index, const char **outChannel, const char **outItemType) const;
    ZrResult ChannelHints(const char *channel, void *hints) const;
    // A host value hints object; 0x80000017 when the channel has no value hints.
    ZrResult ChannelValueHints(const char *channel, void **outHints) const;

    // Evaluation: the evaluation channels added for the item; answers the first attribute index.
    int32_t AddEvalChannels(CZrUser_Evaluation &evaluation, void *item);
    int32_t AddEvalChannels(void *evaluation, void *item);
    // The read-flagged evaluation channels from the attributes at the base index.
    void ReadEvalValues(CZrUser_Attributes &attributes, int32_t base, void *structure) const;
    void ReadEvalValues(void *attributes, int32_t base, void *structure) const;
    // Every channel record of the item through the channel read.
    void ReadChannels(CZrUser_ChannelRead &read, CZrUser_Item &item, void *structure) const;
    void ReadChannels(void *read, void *item, void *structure) const;
    // Modifier channels declared on, and their accessors taken from, the channel modifier set-up.
    ZrResult AddModChannels(void *setup) const;
    void BindModChannels(void *setup, void *structure) const;
    // Linked channels registered with the channel value service, and their values from it.
    ZrResult LinkChannels(void *first, void *item, void *second);
    bool NoneLinked(const int32_t *table) const;
    void ApplyLinkedValues(void *first, void *second, void *output, const void *input) const;
    // Orders two structures by their integer, boolean, float and text members: -1, 0 or 1.
    int32_t Compare(const void *a, const void *b) const;

    // A record's limits applied to a value bound for a user structure.
    static int32_t Clamp(const pv_AttributeDesc::Attr &record, int32_t value);
    static double Clamp(const pv_AttributeDesc::Attr &record, double value);

private:
    pv_AttributeDesc::Attr &Current();
    const pv_AttributeDesc::Attr &ByIndex(int32_t index) const;
    // The first record of that name, any role; 0x80000001 when none.
    const pv_AttributeDesc::Attr &ByChannel(const char *name) const;

    pv_AttributeDesc *m_pv;
};
