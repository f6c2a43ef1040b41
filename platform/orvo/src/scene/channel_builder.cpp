#include "orvo/scene/channel_builder.hpp"

#include <utility>

namespace orvo::scene {

bool ChannelBuilder::taken(std::string_view name) const
{
    if (name_taken_ && name_taken_(name))
        return true;
    for (const ChannelDef &def : done_)
        if (def.name == name || def.name.starts_with(std::string(name) + "."))
            return true;
    return false;
}

bool ChannelBuilder::begin(std::string_view name, std::string_view value_type)
{
    complete();
    if (name.empty() || value_type.empty() || taken(name))
        return false;
    current_ = ChannelDef::scalar(std::string(name), std::string(value_type));
    current_->default_int = 0;
    current_->default_float = 0.0;
    return true;
}

bool ChannelBuilder::set_storage(std::string_view value_type)
{
    if (!current_ || value_type.empty())
        return false;
    current_->kind = value_kind(value_type);
    return true;
}

bool ChannelBuilder::set_vector(std::string_view components)
{
    if (!current_ || (components != "XY" && components != "XYZ" && components != "RGB" && components != "RGBA"))
        return false;
    for (char c : components)
        if (taken(current_->name + "." + c))
            return false;
    components_ = components;
    component_defaults_.assign(components.size(), current_->default_float);
    return true;
}

bool ChannelBuilder::set_hints(std::vector<TextHint> hints)
{
    if (!current_)
        return false;
    current_->hints = std::move(hints);
    return true;
}

bool ChannelBuilder::set_default(double value, int integer)
{
    if (!current_)
        return false;
    current_->default_float = value;
    current_->default_int = integer;
    component_defaults_.assign(components_.size(), value);
    return true;
}

bool ChannelBuilder::set_default_vector(std::span<const double> values)
{
    if (!current_ || values.size() < components_.size() || components_.empty())
        return false;
    component_defaults_.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(components_.size()));
    return true;
}

bool ChannelBuilder::set_default_text(std::string_view text)
{
    if (!current_ || current_->kind != ValueKind::String)
        return false;
    current_->default_text = text;
    return true;
}

void ChannelBuilder::complete()
{
    if (!current_)
        return;
    if (components_.empty()) {
        done_.push_back(std::move(*current_));
    } else {
        const VectorMode mode = components_ == "XY"    ? VectorMode::XY
                                : components_ == "RGB" ? VectorMode::RGB
                                : components_ == "RGBA" ? VectorMode::RGBA
                                                        : VectorMode::XYZ;
        for (std::size_t i = 0; i < components_.size(); ++i) {
            ChannelDef def = *current_;
            def.name += std::string(".") + components_[i];
            def.vector_mode = mode;
            def.component = static_cast<int>(i);
            def.default_float = component_defaults_[i];
            def.default_int = static_cast<int>(component_defaults_[i]);
            done_.push_back(std::move(def));
        }
    }
    current_.reset();
    components_.clear();
    component_defaults_.clear();
}

std::vector<ChannelDef> ChannelBuilder::finish()
{
    complete();
    return std::exchange(done_, {});
}

} // namespace orvo::scene
