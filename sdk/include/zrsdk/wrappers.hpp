// The wrapper families of the host interfaces (CZrLoc_X typed calls, CZrUser_X for use).
//
//   CZrUser_Log log;
//   if (log.TakeFrom(raw)) log.AddEntry(entry.RawPointer());
//
// Families whose user wrappers add conveniences are in user_wrappers.hpp.
#pragma once

#include <zrsdk/wrapper.hpp>

#include <orvo_abi/orvo_abi.h>

ZR_WRAPPER_FAMILY(AddChannel)
ZR_WRAPPER_FAMILY(Attributes)
ZR_WRAPPER_FAMILY(BlockRead)
ZR_WRAPPER_FAMILY(BlockWrite)
ZR_WRAPPER_FAMILY(Command)
ZR_WRAPPER_FAMILY(CommandEvent)
ZR_WRAPPER_FAMILY(LoaderInfo)
ZR_WRAPPER_FAMILY(Log)
ZR_WRAPPER_FAMILY(LogEntry)
ZR_WRAPPER_FAMILY(Matrix)
ZR_WRAPPER_FAMILY(Message)
ZR_WRAPPER_FAMILY(Monitor)
ZR_WRAPPER_FAMILY(Notifier)
ZR_WRAPPER_FAMILY(SceneLoaderTarget)
ZR_WRAPPER_FAMILY(StreamIO)
ZR_WRAPPER_FAMILY(ThreadMutex)
ZR_TYPED_WRAPPER(UIValueHints)
ZR_WRAPPER_FAMILY(UIHints)
ZR_WRAPPER_FAMILY(UserValue)
ZR_WRAPPER_FAMILY(Value)
ZR_WRAPPER_FAMILY(ValueArray)
ZR_WRAPPER_FAMILY(ValueReference)
ZR_WRAPPER_FAMILY(Visitor)
