#pragma once
// The call record: what a transport reads from a bridge request and hands to
// admission, and what a handler receives once the call is admitted.

#include <cstdint>
#include <string>
#include <vector>

#include "acl/body.h"
#include "acl/grants.h"
#include "base/http.h"
#include "base/url.h"

namespace mirel::acl {

struct Call {
  // "plugin:<plugin>|<command>" or the bare name of a program command. For a
  // plugin, admission replaces it with the command name alone.
  std::string command;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  Body payload;
  Headers headers;  // in the order received
  std::string invoke_key;
  url::Url page_url;
  std::string webview_label;
  std::string window_label;
  // Set by admission: the grant entries that admitted the call, so that a
  // handler can read the scopes they name. Empty when no grant was needed.
  std::vector<GrantEntry> grants;
};

}  // namespace mirel::acl
