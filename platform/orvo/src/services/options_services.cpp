/*
 * Two small services over the shared state: one holds the options object for loads, the other
 * records messages shown to the user. ShowMessage accepts only this host's messages and stores the
 * code and the finished text, so later changes to the message do not alter the record.
 */
#include "services/options_services.hpp"

#include "services/message_service.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrLoaderOptionsService)
ORVO_HOST_TABLE(IZrMessageDisplayService)

namespace orvo {

const vt_IZrLoaderOptionsService LoaderOptionsServiceImpl::table =
    hostTable_IZrLoaderOptionsService<LoaderOptionsServiceImpl>();
const vt_IZrMessageDisplayService MessageDisplayServiceImpl::table =
    hostTable_IZrMessageDisplayService<MessageDisplayServiceImpl>();

ZrResult LoaderOptionsServiceImpl::GetOptions(void **outOptions)
{
    if (!outOptions)
        return ZR_E_INVALID;
    *outOptions = services_->loaderOptions.peek();
    return *outOptions ? ZR_OK : ZR_E_NOTFOUND;
}

ZrResult LoaderOptionsServiceImpl::SetOptions(void *options)
{
    services_->loaderOptions.hold(options);
    return ZR_OK;
}

ZrResult MessageDisplayServiceImpl::ShowMessage(void *message, int32_t, int32_t, int32_t)
{
    const HostMessage *shown = HostMessage::fromInterface(message);
    if (!shown)
        return ZR_E_INVALID;
    const MessageRecord record = shown->record();
    // Without a table text the name stands in: table "io" with number 12 and no key gives "io:12";
    // a key takes the number's place.
    std::string text = services_->messages.render(record).value_or(
        record.key ? record.table + ":" + *record.key : record.table + ":" + std::to_string(record.number));
    services_->shown.add({record.code, std::move(text)});
    return ZR_OK;
}

} // namespace orvo
