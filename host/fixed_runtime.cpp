/*
 * Maps the install mode to a browser folder and passes it to set_variable only for the fixed
 * runtime kind. The caller supplies the environment write.
 */
#include "host/fixed_runtime.h"

namespace mirel::host {

std::optional<std::filesystem::path> fixed_runtime_folder(const config::WebviewInstallMode& mode,
                                                          const std::filesystem::path& executable_folder) {
  // operator/ joins a relative configured path under the executable's folder; an absolute one
  // replaces it.
  if (const auto* fixed = std::get_if<config::InstallFixedRuntime>(&mode)) return executable_folder / fixed->path;
  return std::nullopt;
}

void apply_install_mode(const config::WebviewInstallMode& mode, const std::filesystem::path& executable_folder,
                        const SetVariable& set_variable) {
  if (auto folder = fixed_runtime_folder(mode, executable_folder)) set_variable(kBrowserFolderVariable, *folder);
}

}  // namespace mirel::host
