#pragma once

// Starts the library kernel with its graphics (StartKernelGraphics) and, in a
// widget application, turns requests for help on a control into the ordinary
// help (BWContextHelpBypass) and installs the alert service (BWAlert). The
// application calls it first thing at launch, after handing over its delegate.
// Main thread; calling it again for the same application does nothing more.
void StartKernelInterface();
