#include "bwCanonicalPath.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(CanonicalPath, OnePathPerItem)
{
    struct Case {
        QUrl url;
        QString path;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(QStringLiteral("/home/a/")), QStringLiteral("/home/a")},
        {QUrl::fromLocalFile(QStringLiteral("/home/a/./b/../c//d")), QStringLiteral("/home/a/c/d")},
        {QUrl::fromLocalFile(QStringLiteral("/")), QStringLiteral("/")},
        {QUrl::fromLocalFile(QStringLiteral("notes/x.txt")), QDir::currentPath() + QStringLiteral("/notes/x.txt")},
        {QUrl(QStringLiteral("https://example.com/a/b/")), QStringLiteral("/a/b/")},
        {QUrl(), QString()},
    };
    for (const Case &c : cases) {
        const QString path = canonicalPath(c.url);
        EXPECT_EQ(path, c.path) << c.url.toString().toStdString();
        EXPECT_EQ(path.isNull(), c.path.isNull());
    }
}

TEST(CanonicalPath, Equality)
{
    struct Case {
        QUrl url;
        QUrl other;
        bool equal;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(QStringLiteral("/a/b/")), QUrl::fromLocalFile(QStringLiteral("/a/x/../b")), true},
        {QUrl::fromLocalFile(QStringLiteral("/a/b")), QUrl::fromLocalFile(QStringLiteral("/a/c")), false},
        {QUrl(), QUrl(), true},
        {QUrl(), QUrl(QStringLiteral("https://example.com")), false},  // the empty path is not none
        {QUrl(QStringLiteral("https://example.com")), QUrl(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isCanonicallyEqual(c.url, c.other), c.equal)
            << c.url.toString().toStdString() << " / " << c.other.toString().toStdString();
}
