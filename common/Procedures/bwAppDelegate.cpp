#include "bwAppDelegate.h"

#include <atomic>

namespace {

// Read from any thread (measure formatting runs in background operations too).
std::atomic<BWAppDelegate *> g_appDelegate{nullptr};

}  // namespace

void SetAppDelegate(BWAppDelegate *delegate)
{
    g_appDelegate.store(delegate);
}

BWAppDelegate *AppDelegate()
{
    return g_appDelegate.load();
}
