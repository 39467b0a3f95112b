#pragma once

// Gives the text engine its clipboard: the general pasteboard over the system
// clipboard, the types a paste reads and their classification, with the
// engine's text and the program's internal links among them. At launch, once
// the engine has started; main thread.
void InstallEngineClipboard();
