/*
 * Builds a list of channel definitions, one open channel at a time. begin opens a channel, the
 * setters change it and return false when none is open, and the next begin or finish files it. A
 * channel with components is filed as one definition per component. The kind must be text before a
 * default text is set, and the components must be known before a vector default.
 */
#include "orvo/scene/channel_builder.hpp"

#include <utility>

namespace orvo::scene {

bool ChannelBuilder::taken(std::string_view name) const
{
    if (nameTaken_ && nameTaken_(name))
        return true;
    // A filed "pos.X" also blocks "pos". The added dot keeps "position" from doing so.
    for (const ChannelDef &def : done_)
        if (def.name == name || def.name.starts_with(std::string(name) + "."))
            return true;
    return false;
}

bool ChannelBuilder::begin(std::string_view name, std::string_view valueType)
{
    // Filing the previous channel first lets taken see its name. It also means that a refused
    // begin leaves no channel open, so later setters cannot change the previous one.
    complete();
    if (name.empty() || valueType.empty() || taken(name))
        return false;
    current_ = ChannelDef::scalar(std::string(name), std::string(valueType));
    current_->defaultInt = 0;
    current_->defaultFloat = 0.0;
    return true;
}

bool ChannelBuilder::setStorage(std::string_view valueType)
{
    if (!current_ || valueType.empty())
        return false;
    // Changes the kind alone; the value type name given to begin stays.
    current_->kind = valueKind(valueType);
    return true;
}

bool ChannelBuilder::setVector(std::string_view components)
{
    if (!current_ || (components != "XY" && components != "XYZ" && components != "RGB" && components != "RGBA"))
        return false;
    for (char c : components)
        if (taken(current_->name + "." + c))
            return false;
    components_ = components;
    // Spreads the default set so far over the components, so setDefault works before or after this
    // call.
    componentDefaults_.assign(components.size(), current_->defaultFloat);
    return true;
}

bool ChannelBuilder::setHints(std::vector<TextHint> hints)
{
    if (!current_)
        return false;
    current_->hints = std::move(hints);
    return true;
}

bool ChannelBuilder::setDefault(double value, int integer)
{
    if (!current_)
        return false;
    current_->defaultFloat = value;
    current_->defaultInt = integer;
    componentDefaults_.assign(components_.size(), value);
    return true;
}

bool ChannelBuilder::setDefaultVector(std::span<const double> values)
{
    if (!current_ || values.size() < components_.size() || components_.empty())
        return false;
    // Surplus values are ignored: four values for "XYZ" use the first three.
    componentDefaults_.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(components_.size()));
    return true;
}

bool ChannelBuilder::setDefaultText(std::string_view text)
{
    if (!current_ || current_->kind != ValueKind::String)
        return false;
    current_->defaultText = text;
    return true;
}

void ChannelBuilder::complete()
{
    if (!current_)
        return;
    if (components_.empty()) {
        done_.push_back(std::move(*current_));
    } else {
        // setVector admits just four spellings, so what remains here is "XYZ".
        const VectorMode mode = components_ == "XY"    ? VectorMode::XY
                                : components_ == "RGB" ? VectorMode::RGB
                                : components_ == "RGBA" ? VectorMode::RGBA
                                                        : VectorMode::XYZ;
        for (std::size_t i = 0; i < components_.size(); ++i) {
            ChannelDef def = *current_;
            def.name += std::string(".") + components_[i];
            def.vectorMode = mode;
            def.component = static_cast<int>(i);
            def.defaultFloat = componentDefaults_[i];
            // Cut toward zero, so 2.7 becomes 2; the integer passed to setDefault reaches channels
            // without components only.
            def.defaultInt = static_cast<int>(componentDefaults_[i]);
            done_.push_back(std::move(def));
        }
    }
    // Clearing all three keeps components from leaking into the next channel and makes a second
    // complete do nothing.
    current_.reset();
    components_.clear();
    componentDefaults_.clear();
}

std::vector<ChannelDef> ChannelBuilder::finish()
{
    complete();
    return std::exchange(done_, {});
}

} // namespace orvo::scene
