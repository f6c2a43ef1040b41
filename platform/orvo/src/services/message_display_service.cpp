#include "services/message_display_service.hpp"

#include "services/message_service.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrMessageDisplayService)

namespace orvo {

const vt_IZrMessageDisplayService MessageDisplayServiceImpl::table =
    hostTable_IZrMessageDisplayService<MessageDisplayServiceImpl>();

ZrResult MessageDisplayServiceImpl::ShowMessage(void *message, int32_t, int32_t, int32_t)
{
    const HostMessage *shown = HostMessage::fromInterface(message);
    if (!shown)
        return ZR_E_INVALID;
    const MessageRecord record = shown->record();
    // A message no table holds is shown by its name, so it is still seen.
    std::string text = services_->messages.render(record).value_or(
        record.table + ":" + (record.key ? *record.key : std::to_string(record.number)));
    services_->shown.add({record.code, std::move(text)});
    return ZR_OK;
}

} // namespace orvo
