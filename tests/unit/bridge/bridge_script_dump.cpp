// Prints the rendered bridge scripts as JSON, {"key": ..., "scripts": [...]},
// for the page-script tests in node. Arguments: "linux" or "windows", then
// optional "freeze-prototype", "https" and "pattern=<name>".
#include <cstring>
#include <iostream>

#include "base/random.h"
#include "host/bridge_scripts.h"

int main(int argc, char** argv) {
  using namespace mirel::host;
  BridgeScriptOptions options;
  options.invoke_key = mirel::make_invoke_key();
  options.os = argc > 1 && std::strcmp(argv[1], "windows") == 0 ? TargetOs::windows : TargetOs::gnu_linux;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "freeze-prototype") == 0) options.freeze_prototype = true;
    if (std::strcmp(argv[i], "https") == 0) options.use_https_scheme = true;
    if (std::strncmp(argv[i], "pattern=", 8) == 0) options.pattern = argv[i] + 8;
  }
  nlohmann::json out = {{"key", options.invoke_key}, {"scripts", render_bridge_scripts(options)}};
  std::cout << out.dump() << '\n';
}
