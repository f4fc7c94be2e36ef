#pragma once

#include "engine/plugin_registry.h"

// The native plugins, in the order they must register: the WebRTC engine, the media-player libraries
// (which make libmpv available to the video plugin) and the video output.
inline constexpr const char* kPluginNames[] = {"ZkWebrtcPlugin", "ZkMediaKitLibsPlugin", "ZkVideoPlugin"};

void fl_register_plugins(engine::PluginRegistry* registry);
