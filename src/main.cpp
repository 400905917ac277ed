/*
 * Entry point: puts the embedded asset table, the platform's icon loader and the host factory into
 * a Platform and returns run's exit code.
 */
#include <iostream>

#include "assets/asset_table.h"
#include "host/host.h"
#include "src/run.h"
#include "src/service_address.h"

int main() {
  mirel::Platform platform{
      .service_address = mirel::kServiceAddress,
      .asset_table = [] { return mirel::assets::embedded_asset_table(); },
      .load_icon = mirel::host::platform_icon_loader(),
      .make_host = [] { return mirel::host::make_platform_host(); },
  };
  return mirel::run(platform, std::cerr);
}
