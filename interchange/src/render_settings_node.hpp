// The node our saver writes for the render camera and resolution. It stays outside the node
// tree on purpose (other readers would show it as an object), so the loader leaves it loose.
#pragma once

inline constexpr const char kRenderSettingsNode[] = "ORVO_RenderSettings";
