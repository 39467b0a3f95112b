#pragma once

#include "BWKernel.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "bwBundleIdentifier.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// An application delegate whose user defaults are a dictionary of its own, with
// a record of the keys the preferences store removed from them.
class UserDefaultsDelegate : public BWAppDelegate
{
public:
    std::optional<int32_t> currentDistanceUnit() const override { return std::nullopt; }
    QVariantMap userDefaults() const override { return defaults; }
    void removeUserDefaults(const QStringList &keys) override
    {
        removals.append(keys);
        for (const QString &key : keys)
            defaults.remove(key);
    }

    QVariantMap defaults;
    QList<QStringList> removals;
};

// A preferences folder of its own (XDG_CONFIG_HOME in a temporary folder), the
// application's bundle identifier and a delegate with user defaults, for each test.
class PreferencesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_environment.set("XDG_CONFIG_HOME", configFolder());
        m_previousIdentifier = BundleIdentifier();
        SetBundleIdentifier(QStringLiteral("com.harrowfen.quilo"));
        m_previousDelegate = BWKernel::appDelegate();
        BWKernel::setAppDelegate(&delegate);
    }

    void TearDown() override
    {
        BWKernel::setAppDelegate(m_previousDelegate);
        SetBundleIdentifier(m_previousIdentifier);
    }

    QString configFolder() const { return m_folder.filePath(QStringLiteral("config")); }
    QString prefsFile() const { return configFolder() + QStringLiteral("/com.harrowfen.quilo.prefs.plist"); }
    QString scratchPath(const QString &name) const { return m_folder.filePath(name); }

    UserDefaultsDelegate delegate;

private:
    QTemporaryDir m_folder;
    ScopedEnvironment m_environment;
    QString m_previousIdentifier;
    BWAppDelegate *m_previousDelegate = nullptr;
};
