#pragma once

#include "rtf/rtfParseState.h"

// The destinations: the groups whose first word follows "\*". A reader that
// does not know one skips its group, and so does the text-only pass with
// every one.

// The destination of the state's last word; answers kRtfContinue or the code
// that ends the pass.
RtfCode _ReadDestination(RtfParseState &state);

// The generator destination, after its word: RTF that names this engine
// ("Harrowfen Lumaret " and a dotted version) is read as its own, the rest of
// the group skipped.
RtfCode _ReadGenerator(RtfParseState &state);
