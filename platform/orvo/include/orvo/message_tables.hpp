// The host's message tables and the message records modules fill in.
//
//   orvo::MessageTables tables;                       // "common" and "FbxIO"
//   orvo::MessageRecord msg;
//   msg.table = "common"; msg.number = 2020;
//   msg.setArgument(1, std::string("Cannot open the file"));
//   std::optional<std::string> text = tables.render(msg);   // "Cannot open the file"
//
// A table text names its arguments "%1" to "%9"; an argument that was never set stays
// as written, so a missing argument is visible instead of silently empty. A message is
// found by key when it has one, else by number.
#pragma once

#include <orvo_abi/result.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvo {

using MessageArgument = std::variant<int, double, std::string>;

struct MessageRecord {
    ZrResult code = ZR_OK;
    std::string table;
    std::optional<std::string> key;   // a named message; otherwise `number` selects it
    int number = 0;
    std::map<int, MessageArgument> arguments;

    void setArgument(int index, MessageArgument value) { arguments[index] = std::move(value); }
};

class MessageTables {
public:
    // The host's own tables.
    MessageTables();

    void addText(std::string_view table, int number, std::string_view text);
    void addText(std::string_view table, std::string_view key, std::string_view text);

    // The message's text with its arguments put in; nullopt when no table holds it.
    std::optional<std::string> render(const MessageRecord &message) const;

private:
    struct Table {
        std::map<int, std::string> byNumber;
        std::map<std::string, std::string, std::less<>> byKey;
    };
    std::map<std::string, Table, std::less<>> tables_;
};

} // namespace orvo
