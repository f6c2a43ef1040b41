// Builds channel definitions step by step, as a module describes its channels.
//
//   ChannelBuilder add([&](std::string_view name) { return itemHas(name); });
//   add.begin("FBX_Tint", "float");          // false when the name is refused
//   add.setVector("RGB");
//   add.setDefaultVector(std::array{1.0, 0.5, 0.0});
//   for (ChannelDef &def : add.finish()) item.addUserChannel(std::move(def));   // FBX_Tint.R/.G/.B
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
    explicit ChannelBuilder(std::function<bool(std::string_view)> nameTaken) : nameTaken_(std::move(nameTaken)) {}

    bool begin(std::string_view name, std::string_view valueType);
    // Each call answers false when no channel is begun or the argument makes no sense.
    bool setStorage(std::string_view valueType);
    bool setVector(std::string_view components); // "XY", "XYZ", "RGB", "RGBA"
    bool setHints(std::vector<TextHint> hints);
    bool setDefault(double value, int integer);
    bool setDefaultVector(std::span<const double> values);
    bool setDefaultText(std::string_view text);
    std::vector<ChannelDef> finish();

private:
    void complete();
    bool taken(std::string_view name) const;

    std::function<bool(std::string_view)> nameTaken_;
    std::optional<ChannelDef> current_;
    std::string components_;
    std::vector<double> componentDefaults_;
    std::vector<ChannelDef> done_;
};

} // namespace orvo::scene
