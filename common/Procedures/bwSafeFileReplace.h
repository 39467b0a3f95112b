#pragma once

#include "BWError.h"

#include <QString>

class BWFileSystem;

// Replacing a file (or a folder) by a new version of it so that the target
// path names the whole old version or the whole new one at every moment, also
// when the process is killed or the system stops in the middle.
//
// The new item is flushed to the disk first and takes the old one's
// permissions. A file then takes the place of a file, a link or nothing by one
// rename over it. Where a folder replaces or is replaced, the new item is moved
// beside the target under a temporary name and the two swap places in one step
// (renameat2 with RENAME_EXCHANGE); the old item, now beside, is removed. Only
// on a file system that cannot swap is the old item set aside (beside itself,
// under a temporary name) before the new one moves in: there a crash between
// the two moves leaves the target path empty. A new item on another file
// system is first copied beside the target. After the move the folder's change
// is flushed to the disk, and the temporary items beside the target that
// earlier writers and replacements left when they crashed are removed.
//
// A writer of a new file writes it through BWReplacementFile; one that makes
// a new folder (or a file by other means) names it with TemporaryPathBeside,
// so that what a crash leaves of it is removed by a later replacement. A new
// item elsewhere (another folder, the temporary folder) works too, but what a
// crash leaves there stays.
//
// False on failure, with the file system's error of the failed step in error
// when one is given; the old item is then at the target path and the new one
// at newPath. Only when a two-step replacement could not put the old item back
// is targetPath changed, to where the old item was left. Failures are written
// to the system log.
bool SafeFileReplace(BWFileSystem &fileSystem, const QString &newPath, QString &targetPath,
                     BWError *error = nullptr);

// A path for a temporary item beside the item at path, in its folder:
// "." + the item's name + "." + 16 random hex digits + ".tmp", the name cut
// short where the whole would not fit in a file name. Writers of new versions
// (BWReplacementFile) and SafeFileReplace name their temporary items so, and
// create them exclusively.
QString TemporaryPathBeside(const QString &path);
// Whether the name, in the target's folder, is one that TemporaryPathBeside
// gives for the target.
bool IsTemporaryNameBeside(const QString &name, const QString &targetPath);
// Removes the temporary items beside the target on which no process holds an
// OS lock (flock): what writers and replacements that crashed left. A writer
// that is still at work holds its item (BWReplacementFile does) and keeps it.
void RemoveLeftoversBeside(BWFileSystem &fileSystem, const QString &targetPath);

// A test's observer of the steps of writing and replacing a file: called, when
// set, after each step with the step's name ("new version written",
// "replaced"...), so that a test can stop the process at every boundary
// between two steps. Null unless a test sets it.
using ReplacementStepHook = void (*)(const char *step);
void SetReplacementStepHook(ReplacementStepHook hook);
// Tells the hook that a step has been taken.
void PassReplacementStep(const char *step);
