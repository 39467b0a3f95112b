#pragma once

#include <string>
#include <sys/types.h>

// Handing a file to the user's running Quilo as "Open With" does: over the
// socket that the running program listens on in its private folder of the
// user's runtime folder, the message a later start of the program sends (the
// activation token, empty here, then the file's path), answered by one byte
// once the program has taken it. Called with the user's identity only.

// The private folder of the user's running program in the runtime folder:
// XDG_RUNTIME_DIR when it names a folder of that user, else /run/user/<uid>.
// Empty, with why, when there is no such folder that only the user can
// enter: the program has never run since the user logged in.
std::string ProgramFolderOfUser(uid_t user, std::string &why);

// The bytes of the hand-over message for one file.
std::string HandOverMessage(const std::string &path);

// Sends the path to the program listening in the folder and waits for its
// answer. False, with why, when no program of that user listens there or it
// does not answer.
bool HandOverToProgram(const std::string &folder, uid_t user, const std::string &path, std::string &why);
