/* Every host interface, for code that wants them all. */
#ifndef ORVO_ABI_ORVO_ABI_H
#define ORVO_ABI_ORVO_ABI_H

#include "attributes.h"
#include "command.h"
#include "loader.h"
#include "log.h"
#include "message.h"
#include "module.h"
#include "package.h"
#include "saver.h"
#include "service_lookup.h"
#include "spawn_gate.h"
#include "stream.h"
#include "thread.h"
#include "user_value.h"
#include "value.h"
#include "visitor.h"

#endif
