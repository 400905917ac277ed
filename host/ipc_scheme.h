#pragma once
// The host side of the bridge's custom-scheme transport: pages POST each call
// to "<ipc scheme base>/<encoded command>" with the bridge headers, and get
// the reply of admission, or the transport's own failure answer, back.

#include <functional>
#include <optional>

#include "host/call_record.h"
#include "host/engine.h"

namespace mirel::host {

// Finds the webview that the scheme serves; nothing when it is gone.
using FindWebview = std::function<std::optional<WebviewLabels>()>;

// Answers one request. OPTIONS, other methods and requests that cannot be read
// into a call record are answered at once; a readable POST goes to admission,
// and its reply, whenever it comes, becomes the answer. Bad requests never
// throw: they get their failure answer.
void handle_ipc_request(const SchemeRequest& request, const SchemeResponder& responder,
                        const FindWebview& find_webview, const AdmitCall& admit);

// The handler to register for the "ipc" scheme.
SchemeHandler make_ipc_scheme_handler(FindWebview find_webview, AdmitCall admit);

// The answer that carries a reply of admission to the page.
SchemeResponse ipc_reply_response(const Reply& reply);

}  // namespace mirel::host
