#include "BWPreferences.h"
#include "ScopedEnvironment.h"
#include "bwBundleIdentifier.h"

#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(BWPreferencesFonts, AFontComesBackAtItsOwnSize)
{
    char name[] = "tests";
    char *argv[] = {name, nullptr};
    int argc = 1;
    QGuiApplication application(argc, argv);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", folder.path());
    const QString previousIdentifier = BundleIdentifier();
    SetBundleIdentifier(QStringLiteral("com.harrowfen.quilo"));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(13.5);
    font.setBold(true);
    font.setItalic(true);
    {
        BWPreferences store;
        store.setFont(font, QStringLiteral("hfquilo.font"));
        store.setFont(std::nullopt, QStringLiteral("hfquilo.none"));
        store.setObject(QByteArray("Sans,12,x,y"), QStringLiteral("hfquilo.garbage"));
        store.setObject(font.toString(), QStringLiteral("hfquilo.text"));
        store.finishWriting();
    }
    BWPreferences store;
    const std::optional<QFont> read = store.fontForKey(QStringLiteral("hfquilo.font"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(read->pointSizeF(), 13.5);
    EXPECT_TRUE(read->bold());
    EXPECT_TRUE(read->italic());
    EXPECT_EQ(*read, font);
    EXPECT_FALSE(store.objectForKey(QStringLiteral("hfquilo.none")).isValid());
    EXPECT_FALSE(store.fontForKey(QStringLiteral("hfquilo.none")));
    EXPECT_FALSE(store.fontForKey(QStringLiteral("hfquilo.garbage")));
    // A font is kept as data, never as text.
    EXPECT_FALSE(store.fontForKey(QStringLiteral("hfquilo.text")));
    SetBundleIdentifier(previousIdentifier);
}
