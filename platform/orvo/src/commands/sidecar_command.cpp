/*
 * Turns the image map items of the selected scene into a small XML file, one layer for each item
 * whose effect name passes the suffix test. The caller sets argument 0 through the attributes
 * face, then runs the command through the command face; both work on the same object, so Execute
 * uses the path SetString stored. write() returns a failure text, and report() turns it into the
 * state of the message object that Message hands out, since Execute itself returns nothing.
 */
#include "commands/sidecar_command.hpp"

#include "services/message_service.hpp"
#include "services/text_buffer.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/item.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/command.h>

#include <fstream>
#include <string>
#include <string_view>

ORVO_HOST_TABLE(IZrCommand)
ORVO_HOST_TABLE(IZrAttributes)

namespace orvo {
namespace {

// Works character by character, so the ampersands it writes are not escaped again: R&D becomes
// R&amp;D. The apostrophe can stay as it is because write() puts each value in double quotes.
std::string xmlText(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The test is case-sensitive and wants at least one character before the suffix: "baseUE" passes,
// "UE" alone and "baseue" do not.
bool isPbrEffect(std::string_view effect)
{
    return effect.size() > 2 && (effect.ends_with("UE") || effect.ends_with("UT"));
}

class SidecarCommand : public HostObject {
public:
    explicit SidecarCommand(std::shared_ptr<HostServices> services) : services_(std::move(services))
    {
        addFace(IID_IZrCommand, commandFace_, &kCommandTable, this);
        addFace(IID_IZrAttributes, attributesFace_, &kAttributesTable, this);
        message_ = InterfaceRef::adopt((new HostMessage)->primaryInterface());
    }

    // IZrCommand
    ZrResult Message(void **outMessage)
    {
        if (!outMessage)
            return ZR_E_INVALID;
        *outMessage = message_.get();
        // The caller gets a reference of its own to release; message_ keeps another, so each call
        // returns the same object.
        ZrAddRef(*outMessage);
        return ZR_OK;
    }
    ZrResult Enable(void *) { return ZR_OK; }
    // The flags are non-zero only while a path is set, so ArgResetAll takes them back to 0.
    ZrResult ArgFlags(uint32_t index, uint32_t *outFlags)
    {
        if (index != 0 || !outFlags)
            return ZR_E_OUTOFRANGE;
        *outFlags = path_.empty() ? 0 : 0x10000;
        return ZR_OK;
    }
    ZrResult ArgResetAll()
    {
        path_.clear();
        return ZR_OK;
    }
    ZrResult ArgSetTypes() { return ZR_OK; }
    ZrResult DialogInit() { return ZR_OK; }
    void Execute(uint32_t) { report(write()); }

    // IZrAttributes: argument 0 is the sidecar's path.
    uint32_t Count() { return 1; }
    ZrResult Name(uint32_t index, const char **outName)
    {
        if (index != 0 || !outName)
            return ZR_E_OUTOFRANGE;
        *outName = "path";
        return ZR_OK;
    }
    ZrResult Lookup(const char *name, uint32_t *outIndex)
    {
        if (!name || !outIndex || std::string_view(name) != "path")
            return ZR_E_NOTFOUND;
        *outIndex = 0;
        return ZR_OK;
    }
    ZrResult TypeName(uint32_t index, const char **outName)
    {
        if (index != 0 || !outName)
            return ZR_E_OUTOFRANGE;
        *outName = "string";
        return ZR_OK;
    }
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length)
    {
        return index == 0 ? copyToBuffer(path_, buffer, length) : ZR_E_OUTOFRANGE;
    }
    ZrResult SetString(uint32_t index, const char *text)
    {
        if (index != 0 || !text)
            return index != 0 ? ZR_E_OUTOFRANGE : ZR_E_INVALID;
        path_ = text;
        return ZR_OK;
    }

private:
    // An empty answer means written; otherwise what went wrong.
    std::string write() const
    {
        // Both checks come before the file is opened, since opening truncates it: without a path
        // or a scene an existing file keeps its content.
        if (path_.empty())
            return "no path for the PBR sidecar file";
        HostScene *current = services_->selection.scene();
        if (!current)
            return "no scene to write the PBR sidecar file from";
        const scene::Scene &model = current->model();
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pbrMaterials>\n";
        const scene::ChannelAccess setup = model.channels(scene::Action::Setup);
        for (const auto &item : model.items()) {
            if (!model.isA(*item, "imageMap"))
                continue;
            const char *effect = setup.readString(*item, model.channelIndex(*item, "effect"));
            if (!effect || !isPbrEffect(effect))
                continue;
            const char *image = model.imageName(*item);
            out << "  <layer item=\"" << xmlText(item->name() ? item->name() : "") << "\" effect=\"" << xmlText(effect)
                << "\" image=\"" << xmlText(image ? image : "") << "\"/>\n";
        }
        out << "</pbrMaterials>\n";
        // Closing flushes what is still buffered, so it has to come before the stream is tested. A
        // failed open or an earlier failed write also shows in that test.
        out.close();
        return out ? std::string() : "cannot write the PBR sidecar file " + path_;
    }

    void report(const std::string &failure)
    {
        // The code is set on success too, so a good run replaces the failure code an earlier run
        // left on the same message object.
        auto **m = message_.as<vt_IZrMessage>();
        (*m)->SetCode(m, failure.empty() ? ZR_OK : ZR_E_FAILED);
        if (!failure.empty()) {
            (*m)->SetMessage(m, "common", nullptr, 2020);
            (*m)->SetArgumentString(m, 1, failure.c_str());
        }
    }

    static constexpr vt_IZrCommand kCommandTable = hostTable_IZrCommand<SidecarCommand>();
    static constexpr vt_IZrAttributes kAttributesTable = hostTable_IZrAttributes<SidecarCommand>();

    std::shared_ptr<HostServices> services_;
    InterfaceRef message_;
    std::string path_;
    HostFace commandFace_, attributesFace_;
};

} // namespace

void *newSidecarCommand(std::shared_ptr<HostServices> services)
{
    return (new SidecarCommand(std::move(services)))->primaryInterface();
}

} // namespace orvo
