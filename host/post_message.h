#pragma once
// The host side of the bridge's post-message transport: page code posts each
// call as JSON text through window.ipc.postMessage, and the answer comes back
// as a script that runs the page's callback.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/call_record.h"

namespace mirel::host {

// Reads a posted message into a call record, or gives the reason it cannot.
// The message is a JSON object with "command" (text), "callback" and "error"
// (unsigned 32-bit identifiers), "payload" (any value, an empty object when
// absent), "options" (optional: "headers", an object of texts, and "blocked",
// a flag) and the invoke key under kInvokeKeyField.
Result<CallRecord, std::string> read_post_message(std::string_view text, std::string_view page_url,
                                                  const WebviewLabels& webview);

// "console.error(<text as a JSON string>)".
std::string console_error_script(std::string_view text);

// The script that hands a value to the page's callback `id`. Raw bytes reach
// the page as an ArrayBuffer, as they do over the custom scheme.
std::string run_callback_script(std::uint32_t id, const Payload& value);

// The whole transport for one message: read it, hand it to admission, and
// answer by running a script in the page; an unreadable message is reported
// on the page's console and goes no further.
void handle_post_message(std::string_view text, std::string_view page_url, const WebviewLabels& webview,
                         const AdmitCall& admit, const std::function<void(std::string script)>& run_script);

}  // namespace mirel::host
