#pragma once

#include "WebView.h"

#include <memory>

class QWebEngineProfile;

namespace platform {

// A web view on the web engine, showing its pages in the profile: pages may
// not open windows, and local files are read only within the folder the
// load grants (MayReadLocally).
std::unique_ptr<WebView> MakeEngineWebView(QWebEngineProfile &profile);

} // namespace platform
