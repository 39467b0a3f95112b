#include "bwPathStrings.h"

#include "Volumes.h"
#include "bwFileSupportCore.h"

namespace {

// Without trailing slashes; a path of slashes only is "/".
QString TrimmedPath(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    return path.left(end);
}

QString LastPathComponent(const QString &path)
{
    const QString trimmed = TrimmedPath(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString DeletingLastPathComponent(const QString &path)
{
    const QString trimmed = TrimmedPath(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
}

QString DeletingPathExtension(const QString &path)
{
    const QString trimmed = TrimmedPath(path);
    const qsizetype nameStart = trimmed.lastIndexOf(u'/') + 1;
    const qsizetype dot = trimmed.lastIndexOf(u'.');
    return dot > nameStart ? trimmed.left(dot) : trimmed;
}

QString WithExtension(const QString &path, const QString &extension)
{
    return extension.isEmpty() ? path : path + u'.' + extension;
}

QString AppendingPathComponent(const QString &path, const QString &component)
{
    if (path.isEmpty())
        return component;
    QString result = TrimmedPath(path);
    qsizetype componentStart = 0;
    while (componentStart < component.size() && component.at(componentStart) == u'/')
        ++componentStart;
    if (componentStart == component.size())
        return result;
    if (!result.endsWith(u'/'))
        result += u'/';
    return result + component.mid(componentStart);
}

// True when the home path stands at the index and a component of its own
// follows: "/home/ann" lies in "/home/ann/x" but not in "/home/anna/x".
bool HomeStandsAt(const QString &path, const QString &home, qsizetype index)
{
    const qsizetype end = index + home.size();
    return end < path.size() && QStringView(path).mid(index, home.size()) == home &&
           path.at(end) == u'/';
}

} // namespace

QString fileNameMinusExtension(const QString &self)
{
    return DeletingPathExtension(LastPathComponent(self));
}

QString pathExtension(const QString &self)
{
    const QString name = LastPathComponent(self);
    const QString baseName = DeletingPathExtension(name);
    return baseName.size() < name.size() ? name.mid(baseName.size() + 1) : QString();
}

QString stringByAppendingFile(const QString &self, const QString &name, const QString &extension)
{
    return WithExtension(AppendingPathComponent(self, name), extension);
}

QString stringByReplacingExtension(const QString &self, const QString &extension)
{
    return WithExtension(DeletingPathExtension(self), extension);
}

QString stringByReplacingFile(const QString &self, const QString &name, const QString &extension)
{
    return stringByAppendingFile(DeletingLastPathComponent(self), name, extension);
}

QString abbreviateHomeFolderPath(const QString &self)
{
    const QString home = HomeFolderPath();
    if (home.isEmpty())
        return self;
    if (HomeStandsAt(self, home, 0))
        return u'~' + self.mid(home.size());
    // The same folder reached through the boot volume's own mount point.
    const QString volumePrefix = QStringLiteral("/Volumes/") + platform::BootVolumeName();
    if (self.startsWith(volumePrefix, Qt::CaseInsensitive) &&
        HomeStandsAt(self, home, volumePrefix.size()))
        return u'~' + self.mid(volumePrefix.size() + home.size());
    return self;
}
