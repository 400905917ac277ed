#pragma once
// The one step of the bundle settings that changes the running program: a
// fixed browser runtime shipped beside the executable.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "config/settings.h"

namespace mirel::host {

inline constexpr std::string_view kBrowserFolderVariable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

// The executable's folder joined with the configured path for the fixed
// runtime kind; nothing for every other kind.
std::optional<std::filesystem::path> fixed_runtime_folder(const config::WebviewInstallMode& mode,
                                                          const std::filesystem::path& executable_folder);

using SetVariable = std::function<void(std::string_view name, const std::filesystem::path& value)>;

// Sets the engine's browser folder variable for a fixed runtime and leaves
// the environment alone otherwise. Must run before any engine starts.
void apply_install_mode(const config::WebviewInstallMode& mode, const std::filesystem::path& executable_folder,
                        const SetVariable& set_variable);

}  // namespace mirel::host
