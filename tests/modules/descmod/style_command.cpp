// "descmod.style": a command whose arguments are attributes over a plain structure.
#include "descmod.hpp"

#include <zrsdk/attributes_from_desc.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/this_module.hpp>

#include <cstddef>
#include <cstdio>

namespace descmod {
namespace {

// The defaults here are what a command shows for arguments nobody wrote, since the description
// sets none of its own.
struct Style {
    int32_t width = 2;
    bool shown = true;
    double opacity = 1.0;
    std::string label = "plain";
};

CZrAttributeDesc &StyleDesc()
{
    static CZrAttributeDesc desc;
    // The static initialiser runs the lambda once, on the first call. Adding on every call would
    // pile up duplicate attributes in a description that all style commands share.
    static const bool built = [] {
        desc.Add("width", "integer");
        desc.SetMinInt(1, true);
        desc.SetMaxInt(10, true);
        desc.SetMemberInt(offsetof(Style, width));
        desc.Add("shown", "boolean");
        desc.SetBoolStyle(ZrBoolStyle::Words);
        desc.SetMemberBool(offsetof(Style, shown));
        desc.Add("opacity", "float");
        desc.SetMinFloat(0.0, true);
        desc.SetMaxFloat(1.0, true);
        desc.SetMemberFloat(offsetof(Style, opacity));
        desc.Add("label", "string");
        desc.SetMemberString(offsetof(Style, label));
        // Fifth in order, hence index 4, and without a member in Style; GetString answers for it.
        // Moving or inserting an attribute means changing that index too.
        desc.Add("report", "string");
        return true;
    }();
    (void)built;
    return desc;
}

// Argument writes go through the shared description into this command's own Style, Changed notes
// the names, Execute turns both into a report, and GetString hands the report out.
class StyleCommand : public CZrImpl_Command, public CZrAttributesFromDesc {
public:
    StyleCommand()
    {
        SetDescription(&StyleDesc());
        // The address of a member is handed over, so the structure lives exactly as long as the
        // command that uses it.
        SetStructure(&m_style);
        auto **messages = GetGlobalService<vt_IZrMessageService>();
        void *made = nullptr;
        // Without the service, or when allocation fails, m_message simply stays unset and
        // construction goes on.
        if (messages && ZR_SUCCEEDED((*messages)->Allocate(messages, &made)))
            m_message.TakeFrom(made);
    }

    ZrResult Message(void **out) override { return m_message.GetReference(out); }
    ZrResult Enable(void *) override { return ZR_OK; }
    ZrResult ArgFlags(uint32_t index, uint32_t *out) override
    {
        ThrowIfFalse(index < Count(), ZR_E_OUTOFRANGE);
        *out = 0;
        return ZR_OK;
    }
    ZrResult ArgResetAll() override { return ZR_OK; }
    ZrResult ArgSetTypes() override { return ZR_OK; }
    ZrResult DialogInit() override { return ZR_OK; }
    ZrResult ArgEnable(uint32_t) override { return ZR_OK; }

    void Execute(uint32_t) override
    {
        char text[256];
        // Describes the values after clamping, not as they were typed: a width of 25 shows as 10.
        // Text beyond the buffer is cut off.
        std::snprintf(text, sizeof text, "width=%d shown=%d opacity=%g label=%s; set:%s", m_style.width,
                      m_style.shown ? 1 : 0, m_style.opacity, m_style.label.c_str(), m_changes.c_str());
        m_report = text;
    }

    // The report argument reads back what Execute saw.
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length) override
    {
        // Empty until Execute has run; the other indices are read from the structure by the base
        // class.
        if (index == 4)
            return CopyStringToBuffer(m_report, buffer, length);
        return CZrAttributesFromDesc::GetString(index, buffer, length);
    }

    // Appends in the order of the writes, each name with a leading space, so width followed by
    // opacity gives " width opacity" and no writes give nothing after "set:".
    void Changed(const char *name) override { m_changes += std::string(" ") + name; }

private:
    Style m_style;
    std::string m_report;
    std::string m_changes;
    CZrUser_Message m_message;
};

} // namespace

void RegisterStyle()
{
    AddServer("descmod.style", MakeServerPolymorph<StyleCommand, CZrImpl_Command, CZrImpl_Attributes>());
}

} // namespace descmod
