// What a command core shares with its server instances and their user commands.
#pragma once

#include <zrsdk/meta_command.hpp>
#include <zrsdk/notifier_host.hpp>

#include <memory>
#include <string>
#include <vector>

struct pv_Meta_Command {
    const TagList *tags = nullptr;
    CZrMeta_Command_Core *core = nullptr;
    CZrAttributeDesc desc;
    const char *name = nullptr;
    uint32_t flags = 0;
    std::vector<std::string> notifiers;   // server name, argument text, ...
    bool argumentsPending = true;
    std::vector<std::unique_ptr<CZrGenericPolymorph>> built;
};

struct pv_Command {
    pv_Meta_Command *meta = nullptr;
    CZrDynamicAttributes *arguments = nullptr;
    CZrUser_Message message;
    CZrUser_Message hostMessage;
    CZrUser_ValueArray query;
    CZrNotifierHost notifiers;
    uint32_t execFlags = 0;
    int32_t phase = -2;   // -1 while notifiers are collected, then the argument index
};

// The command's own message, allocated through the message service on first need
// (0x80000000 when it cannot be had).
CZrUser_Message &OwnMessage(pv_Command &command);
