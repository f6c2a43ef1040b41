/*
 * Keeps message texts grouped by table, each found by number or by string key, and turns a message
 * record into the text to show. The constructor fills in the built-in texts; render() picks the
 * pattern and puts the record's arguments in place of the markers %1 to %9. A record whose table
 * or entry is unknown gives no text at all, which a caller can tell from an empty one.
 */
#include <orvo/message_tables.hpp>

#include <cstdio>

namespace orvo {
namespace {

std::string argumentText(const MessageArgument &value)
{
    char buffer[64];
    if (const int *i = std::get_if<int>(&value)) {
        std::snprintf(buffer, sizeof buffer, "%d", *i);
        return buffer;
    }
    if (const double *d = std::get_if<double>(&value)) {
        // %g keeps six significant digits: 0.1234567 becomes 0.123457.
        std::snprintf(buffer, sizeof buffer, "%g", *d);
        return buffer;
    }
    return std::get<std::string>(value);
}

} // namespace

MessageTables::MessageTables()
{
    // Message 2020 shows a module's own text to the user.
    addText("common", 2020, "%1");
    addText("common", 2401, "Input/output error");
    addText("common", 2402, "Input/output");
    addText("FbxIO", "FileVersion", "The file was written by a newer FBX version than this reader supports.");
    addText("FbxIO", "fbx.2013.unsupported.file.export.version", "This FBX file version cannot be written.");
    addText("FbxIO", "AnimNotSampled",
            "Animation is exported without sampling; constraints and expressions are not baked.");
}

void MessageTables::addText(std::string_view table, int number, std::string_view text)
{
    // The table is made on first use, and a later text under the same number replaces the earlier
    // one.
    tables_[std::string(table)].byNumber[number] = text;
}

void MessageTables::addText(std::string_view table, std::string_view key, std::string_view text)
{
    tables_[std::string(table)].byKey[std::string(key)] = text;
}

std::optional<std::string> MessageTables::render(const MessageRecord &message) const
{
    auto table = tables_.find(message.table);
    if (table == tables_.end())
        return std::nullopt;

    const std::string *pattern = nullptr;
    // A key, when there is one, decides alone: if it is unknown, the number is not tried.
    if (message.key) {
        if (auto it = table->second.byKey.find(*message.key); it != table->second.byKey.end())
            pattern = &it->second;
    } else if (auto it = table->second.byNumber.find(message.number); it != table->second.byNumber.end()) {
        pattern = &it->second;
    }
    if (!pattern)
        return std::nullopt;

    std::string text;
    text.reserve(pattern->size());
    for (std::size_t i = 0; i < pattern->size(); ++i) {
        const char c = (*pattern)[i];
        // The zero stands in after the last character, so a pattern ending in % keeps it as plain
        // text.
        const char next = i + 1 < pattern->size() ? (*pattern)[i + 1] : '\0';
        if (c == '%' && next >= '1' && next <= '9') {
            // One digit is read, so "%12" is argument 1 followed by "2". A marker without its
            // argument stays in the text as written, and inserted text is not scanned for markers
            // again.
            if (auto arg = message.arguments.find(next - '0'); arg != message.arguments.end()) {
                text += argumentText(arg->second);
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

} // namespace orvo
