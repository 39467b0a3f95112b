#pragma once

#include <QString>
#include <QStringList>

class NBNotebook;

// Template and archive files exchanged with other users: zip archives
// holding one page archive ("page_template", the archive as "xml"), one
// notebook file ("notebook_template") or one section or page archive
// ("zidir_archive").

// Installs every file (a path or a file URL) in order: notebook templates
// into the support folder, page templates into the user's page-template
// notebook, archives into the current notebook or the section of its shown
// page. The first file that fails stops the installation with an alert;
// what was installed is then summed up.
void InstallTemplatesAndArchives(const QStringList &items);

// Writes the page shown for the notebook (page) or the whole notebook as a
// template file named after the name in the folder, and shows it there.
// Failures are told to the user; false then.
bool ShareTemplate(NBNotebook &notebook, const QString &folder, const QString &name, bool page);
