#pragma once
// What the bridge's transports hand to admission: the call record and its
// one-shot reply channel, as access control defines them.

#include <functional>
#include <string>

#include "acl/call.h"
#include "acl/reply.h"

namespace mirel::host {

using Bytes = acl::Bytes;
using Payload = acl::Body;
using CallRecord = acl::Call;
using Reply = acl::Reply;
using ReplySink = acl::ReplyChannel;

// Admission: takes every call that a transport could read.
using AdmitCall = std::function<void(CallRecord, ReplySink)>;

// The labels of the webview that a transport serves, and of its window.
struct WebviewLabels {
  std::string webview;
  std::string window;
};

}  // namespace mirel::host
