#include "Controllers/NBAppController.h"

#include "BWFileSystem.h"
#include "Controllers/NBPrefController.h"
#include "bwLog.h"
#include "bwSafeFileReplace.h"
#include "bwStrings.h"
#include "host/engineState.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "styles/style.h"
#include "tables/tableEdit.h"

#include <QFileInfo>

// The styles document: the application's styles and default text format,
// read from the support folder at launch and written back at quit when changed.

namespace {

QString StylesDocumentPath(const QString &supportPath)
{
    return supportPath + QStringLiteral("/Styles.HFscrivo");
}

} // namespace

void NBAppController::readStylesDocument()
{
    bool changed = false;
    const QString path = StylesDocumentPath(m_supportPath);
    if (QFileInfo::exists(path)) {
        QString error;
        if (ReadNativeFile(g_prefDoc, path, &error))
            changed = EnsureAutoSizedTables(g_prefDoc);
        else
            LogString("Can't read the styles %s: %s", qUtf8Printable(path), qUtf8Printable(error));
        RebuildStyleList(g_prefDoc);
    }
    m_preferences->updateLumaretTextDefaults();
    // Written again at quit only when changed from now on.
    g_prefDoc->prefDirty = changed;
}

void NBAppController::writeStylesDocument()
{
    if (!g_prefDoc || !g_prefDoc->prefDirty || m_supportPath.isEmpty())
        return;
    const QString written = m_supportPath + u'/' + guidString() + QStringLiteral(".HFscrivo");
    QString error;
    if (!SaveToNativeFile(g_prefDoc, written, &error)) {
        LogString("Can't write the styles: %s", qUtf8Printable(error));
        BWFileSystem::defaultFileSystem().removeItem(written);
        return;
    }
    QString target = StylesDocumentPath(m_supportPath);
    SafeFileReplace(BWFileSystem::defaultFileSystem(), written, target);
}
