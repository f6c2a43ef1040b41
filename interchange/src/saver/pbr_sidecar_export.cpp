// The PBR sidecar: game-engine shader layers have no FBX counterpart, so the host's own command
// writes them to an XML file beside the FBX file. Its failures end only this step.
#include "fbx_saver.hpp"

#include <zrsdk/global_cache.hpp>

namespace {

constexpr const char *kSidecarCommand = "exportFBXSidecarFile";

} // namespace

ZrResult FbxSaver::ExportPbrMaterials()
{
    if (!options.pbrMaterials)
        return ZR_OK;
    log.LogInfo("Export PBR Materials:");
    // With nothing to export the command is not run, so no sidecar is written and the step still
    // succeeds.
    if (pbrMaterialCount == 0) {
        log.LogDetail("   No PBR materials to export.");
        return ZR_OK;
    }
    auto **commands = GetGlobalService<vt_IZrCommandService>();
    void *raw = nullptr;
    CZrUser_Command command;
    if (!commands || ZR_FAILED((*commands)->SpawnCommand(commands, nullptr, kSidecarCommand, &raw)) ||
        !command.TakeFrom(raw)) {
        log.LogError("    Failed to create command %s.", kSidecarCommand);
        return ZR_E_FAILED;
    }
    CZrUser_Attributes arguments;
    // The path is tested before it goes to the command, and the log line below prints an empty
    // string in place of a null path.
    if (!sidecarPath || !arguments.SetFrom(command.RawPointer()) ||
        ZR_FAILED(arguments.SetString(0, sidecarPath))) {
        log.LogError("    Unable to set command argument %s.", sidecarPath ? sidecarPath : "");
        return ZR_E_FAILED;
    }
    // The outcome is taken from the command's message afterwards, not from this call.
    command.Execute(0);

    void *rawMessage = nullptr;
    CZrUser_Message message;
    if (ZR_FAILED(command.Message(&rawMessage)) || !message.TakeFrom(rawMessage)) {
        log.LogWarning("    Result of command execution unknown");
        return 2;
    }
    if (ZR_SUCCEEDED(message.Code())) {
        log.LogDetail("    Success - PBR Materials written to %s", sidecarPath);
        return ZR_OK;
    }
    std::string text;
    // The message text only adds detail to the log: without the message service it stays empty,
    // and the step still logs the error and fails.
    if (auto **messages = GetGlobalService<vt_IZrMessageService>())
        ReadHostText([&](char *buffer, uint32_t size) {
            return (*messages)->MessageText(messages, message.RawPointer(), buffer, size);
        }, text);
    log.LogError("    Command failed - %s", text.c_str());
    return ZR_E_FAILED;
}
