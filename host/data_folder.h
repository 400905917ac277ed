#pragma once
// The folder in which the browser engine keeps a window's profile.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace mirel::host {

// The window's own data folder when it names one; otherwise the user's local
// application data folder joined with the application identifier. When that
// folder cannot be resolved a warning is logged and there is no folder: the
// engine then picks its own.
std::optional<std::filesystem::path> webview_data_folder(
    const std::optional<std::filesystem::path>& configured,
    const Result<std::filesystem::path, std::string>& local_app_data, std::string_view identifier);

// Creates the folder and its missing parents. Throws the I/O error
// (std::filesystem::filesystem_error) when it cannot.
void ensure_data_folder(const std::filesystem::path& folder);

}  // namespace mirel::host
