// Builds channel definitions step by step, as a module describes its channels.
//
//   ChannelBuilder add([&](std::string_view name) { return item_has(name); });
//   add.begin("FBX_Tint", "float");          // false when the name is refused
//   add.set_vector("RGB");
//   add.set_default_vector(std::array{1.0, 0.5, 0.0});
//   for (ChannelDef &def : add.finish()) item.add_user_channel(std::move(def));   // FBX_Tint.R/.G/.B
//
// Beginning a channel completes the one before; finish() completes the last and hands over
// everything built. A name is refused when it is empty, taken, or already built here.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/scene/channel_def.hpp"

namespace orvo::scene {

class ChannelBuilder {
public:
    explicit ChannelBuilder(std::function<bool(std::string_view)> name_taken) : name_taken_(std::move(name_taken)) {}

    bool begin(std::string_view name, std::string_view value_type);
    // Each call answers false when no channel is begun or the argument makes no sense.
    bool set_storage(std::string_view value_type);
    bool set_vector(std::string_view components); // "XY", "XYZ", "RGB", "RGBA"
    bool set_hints(std::vector<TextHint> hints);
    bool set_default(double value, int integer);
    bool set_default_vector(std::span<const double> values);
    bool set_default_text(std::string_view text);
    std::vector<ChannelDef> finish();

private:
    void complete();
    bool taken(std::string_view name) const;

    std::function<bool(std::string_view)> name_taken_;
    std::optional<ChannelDef> current_;
    std::string components_;
    std::vector<double> component_defaults_;
    std::vector<ChannelDef> done_;
};

} // namespace orvo::scene
