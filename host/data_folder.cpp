/*
 * Picks the engine's profile folder, preferring the configured folder, then local app data joined
 * with the identifier, then none. ensure_data_folder creates it.
 */
#include "host/data_folder.h"

#include "base/log.h"

namespace mirel::host {

std::optional<std::filesystem::path> webview_data_folder(
    const std::optional<std::filesystem::path>& configured,
    const Result<std::filesystem::path, std::string>& local_app_data, std::string_view identifier) {
  if (configured) return configured;
  if (!local_app_data) {
    log::warning("failed to resolve the app local data directory, the webview falls back to its default data "
                 "directory: " +
                 local_app_data.error());
    return std::nullopt;
  }
  // The identifier's bytes are taken as UTF-8 through u8string, so non-ASCII identifiers keep
  // their characters in the path.
  return *local_app_data / std::filesystem::path(std::u8string(identifier.begin(), identifier.end()));
}

void ensure_data_folder(const std::filesystem::path& folder) {
  // create_directories also fails when a file stands where a folder must go.
  std::filesystem::create_directories(folder);
}

}  // namespace mirel::host
