#pragma once

#include "Model/NBSaveInfo.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class BWXmlDecoder;
class BWXmlEncoder;
class NBElement;

// Small helpers that the notebook model and its storage share: where the
// application's folders are, which paths name notebooks, the unpacking of a
// zipped notebook from outside, and the helpers of the notebook XML writers.

// Where a template lives.
enum TemplateDomain : int32_t {
    kTemplateDomainBuiltIn = 0,         // the application's resources
    kTemplateDomainUser = 2,            // the support folder
    kTemplateDomainBuiltInThenUser = 3,
};

// The folder of the application's resources: "share/quilo" beside the folder
// of the running program, as an installation lays them out.
QString PathToAppResources();
// The folders that hold the application's resources, in the order they are
// searched: PathToAppResources(), then "quilo" in each XDG data folder
// (XDG_DATA_HOME, then XDG_DATA_DIRS), where an installation elsewhere
// puts them.
QStringList AppResourceFolders();
// The resource with the file name from the first of those folders that has
// it; none when none has.
std::optional<QString> PathForAppResource(const QString &fileName);
// Whether the path lies in one of the resource folders: the application's
// own files, never written.
bool IsAppResourcePath(const QString &path);
// Domain 0: the resource folder "Templates"; domain 2: the user's Application
// Support folder. Any other domain asserts "Unknown domain" and answers none.
std::optional<QString> PathToSupportFolder(int32_t domain);
// "Quilo" in "Harrowfen" in the user's Application Support folder, which the
// application makes at launch.
QString SupportFolderPath();
// "Quilo" in "Harrowfen" in the user's Caches folder, made when missing;
// none when it cannot be made.
std::optional<QString> PathToCacheFolder();
// The folder that holds the user's notebooks, which the notebook manager
// settles at launch; empty until then.
QString NotebookFolderPath();
void SetNotebookFolderPath(const QString &folder);

// The container's extension, which every notebook written today has.
inline const QString kQ3Extension = QStringLiteral("HFquilo3");
// The notebook extensions, compared without regard to case: "HFquilo3" (the
// container), "HFquilo2" (a compound file), "HFquilo" (a folder).
const QStringList &NotebookExtensions();
// True when the extension, or the one before a last extension "zip", is a
// notebook extension.
bool IsNotebookPath(const QString &path);
// The path without its trailing notebook extensions and "zip" extensions (all
// of them, in any order), with the extension added when one is given.
QString FixNotebookPathExtension(const QString &path, const QString &extension);

// Whether the path lies in the folder or below it, compared without regard
// to case as paths in the notebook folder are; never in an empty folder.
bool PathIsInFolder(const QString &path, const QString &folder);
// The file's modification time in seconds since 1970; 0 when there is no such file.
uint64_t FileModificationSeconds(const QString &path);
// Copies the file to the path (replacing what is there) through a new file
// beside it that is renamed into place only when whole, so that a failed copy
// leaves nothing partial behind. False with the reason.
bool CopyWholeFile(const QString &from, const QString &to, QString &reason);

// The GUID of the notebook at the path without opening it, and its name
// where the file tells it: from the container's prefix and notebook record
// ("HFquilo3"), from a version-2 compound file's header (no name), or from a
// version-1 folder's "toc.plist" ("id", "name") or else its ".root" file.
// None for anything else.
std::optional<QString> NotebookGuidFromPath(const QString &path, QString *name = nullptr);

// Unpacks a zip from outside into the temporary folder: the single file it
// held or, from a folder, the first item (in listed order) that is not hidden
// and has an extension. A notebook is moved under a free name into the
// notebook folder; anything else is answered where it lies. None when
// nothing fits.
std::optional<QString> UnzipUnknownFile(const QString &zipPath);

// The note type names, by note type code 1 to 11 ("audio" ... "web"); index 0 is empty.
const QStringList &NoteTypeNames();
// Reads the next element of a note record: the note type code when it is
// "type" holding one of the names exactly, else 0.
int32_t NoteTypeFromNode(BWXmlDecoder &decoder);

// The set-up every save shares: the notebook, the mode, the notebook's GUID
// and a new file list; a new empty GUID map when remap is set. An element save
// (mode 0) also carries the notebook's template map, so that the notebook
// record it writes keeps it. The caller starts from a cleared record.
void SetupSaveInfo(SaveInfo &saveInfo, NBNotebookRegistry *notebook, int32_t mode, bool remap);
// The GUID to write in place of the given one: itself without a map; else
// its entry in the map, made on first sight (a fresh GUID with newGuids, the
// GUID itself otherwise), so that one GUID gets one replacement in one save.
QString StoreAndRemapGuid(SaveInfo &saveInfo, const QString &guid);
// Collects an outside file reference (domain 1 with a locator) into the
// record's file list, once; nothing in undo form.
void RegisterFileRefForSave(const std::shared_ptr<NBElement> &fileRef, SaveInfo &saveInfo);
// Writes the archive's "images" element at the encoder's saved insertion
// point: one "image" per file reference whose GUID the GUID map holds, with
// "id", "file" (the GUID and the file's extension) and the file's bytes in
// Base64. With an empty map the insertion is cancelled and nothing written.
// Pictures that cannot be read or encoded are left out and logged.
void ArchiveEmbeddedImages(BWXmlEncoder &encoder, SaveInfo &saveInfo);
