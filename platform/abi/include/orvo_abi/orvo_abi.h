/* Every host interface, for code that wants them all. */
#ifndef ORVO_ABI_ORVO_ABI_H
#define ORVO_ABI_ORVO_ABI_H

#include "attributes.h"
#include "channel.h"
#include "command.h"
#include "deformer.h"
#include "host_info.h"
#include "item.h"
#include "loader.h"
#include "log.h"
#include "mesh.h"
#include "message.h"
#include "modifier.h"
#include "module.h"
#include "package.h"
#include "persistence.h"
#include "saver.h"
#include "scene.h"
#include "selection.h"
#include "service_lookup.h"
#include "spawn_gate.h"
#include "stream.h"
#include "thread.h"
#include "user_value.h"
#include "value.h"
#include "vector.h"
#include "view_object.h"
#include "visitor.h"

#endif
