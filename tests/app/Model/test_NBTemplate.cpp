#include "Core/fileSupport.h"
#include "Core/template.h"
#include "LogCapture.h"
#include "Model/NBTemplate.h"
#include "ScopedEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The user's templates in a temporary Application Support folder.
class TemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_environment.set("XDG_DATA_HOME", m_home.path());
        userTemplates = m_home.path() + QStringLiteral("/Harrowfen/Quilo/Page Templates");
        builtInTemplates = *PathForTemplates(kTemplateDomainBuiltIn) + QStringLiteral("/Page Templates");
    }
    void TearDown() override { SetPageTemplateGuidFinder(nullptr); }

    QString userTemplates;
    QString builtInTemplates;

private:
    QTemporaryDir m_home;
    ScopedEnvironment m_environment;
};

} // namespace

TEST_F(TemplateTest, TemplatePathsAreStoredRelativeToTheirFolder)
{
    const struct {
        const char *title;
        QString path;
        int32_t domain;
        bool encode;
        bool changed;
        QString result;
    } cases[] = {
        {"user, encoded", userTemplates + QStringLiteral("/Templates.HFquilo3"), 2, true, true,
         QStringLiteral("~/Templates.HFquilo3")},
        {"user, any case", userTemplates.toUpper() + QStringLiteral("/x"), 2, true, true, QStringLiteral("~/x")},
        {"user, decoded", QStringLiteral("~/Templates.HFquilo3"), 2, false, true,
         userTemplates + QStringLiteral("/Templates.HFquilo3")},
        {"built-in, encoded", builtInTemplates + QStringLiteral("/Plain"), 0, true, true, QStringLiteral("#/Plain")},
        {"built-in, decoded", QStringLiteral("#/Plain"), 0, false, true, builtInTemplates + QStringLiteral("/Plain")},
        {"either, user's", QStringLiteral("~/Mine"), 3, false, true, userTemplates + QStringLiteral("/Mine")},
        {"either, built-in", builtInTemplates + QStringLiteral("/Plain"), 3, true, true, QStringLiteral("#/Plain")},
        {"outside every folder", QStringLiteral("/elsewhere/Plain"), 3, true, false, QStringLiteral("/elsewhere/Plain")},
        {"built-in mark read as the user's", QStringLiteral("#/Plain"), 2, false, false, QStringLiteral("#/Plain")},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        QString path = test.path;
        EXPECT_EQ(EncodeTemplatePath(path, test.domain, test.encode), test.changed);
        EXPECT_EQ(path, test.result);
    }
}

TEST_F(TemplateTest, ARecordWritesItsGuidOrElseItsStoredPath)
{
    NBTemplate both(QStringLiteral("Lined"));
    both.setGroupName(QStringLiteral("My Templates"));
    both.setDomain(kTemplateDomainUser);
    both.setGuid(QStringLiteral("GUID-1"));
    both.setFilePath(userTemplates + QStringLiteral("/Lined"));
    const QString withGuid = both.xml();
    EXPECT_TRUE(withGuid.contains(QStringLiteral("<group>My Templates</group>")));
    EXPECT_TRUE(withGuid.contains(QStringLiteral("<user>1</user>")));
    EXPECT_TRUE(withGuid.contains(QStringLiteral("<id>GUID-1</id>")));
    EXPECT_FALSE(withGuid.contains(QStringLiteral("<path>")));
    EXPECT_LT(withGuid.indexOf(QStringLiteral("<group>")), withGuid.indexOf(QStringLiteral("<name>")));
    EXPECT_LT(withGuid.indexOf(QStringLiteral("<name>")), withGuid.indexOf(QStringLiteral("<user>")));

    NBTemplate pathOnly(QStringLiteral("Lined"));
    pathOnly.setDomain(kTemplateDomainUser);
    pathOnly.setFilePath(userTemplates + QStringLiteral("/Lined"));
    const QString withPath = pathOnly.xml();
    EXPECT_TRUE(withPath.contains(QStringLiteral("<path>~/Lined</path>")));
    EXPECT_TRUE(withPath.contains(QStringLiteral("<group/>")));

    for (NBTemplate record : {both, pathOnly}) {
        const std::optional<NBTemplate> read = NBTemplate::initWithXml(record.xml());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->name(), record.name());
        EXPECT_EQ(read->groupName(), record.groupName());
        EXPECT_EQ(read->domain(), record.domain());
        EXPECT_EQ(const_cast<NBTemplate &>(*read).guid(), record.guid());
        EXPECT_EQ(read->filePath(), record.guid().isEmpty() ? record.filePath() : QString());
    }
}

TEST_F(TemplateTest, APathIsDecodedForTheDomainKnownWhenItIsRead)
{
    const QString header = QStringLiteral("<?xml version=\"1.0\"?>\n");
    const std::optional<NBTemplate> pathFirst = NBTemplate::initWithXml(
        header + QStringLiteral("<template><path>#/Plain</path><user>1</user></template>"));
    ASSERT_TRUE(pathFirst.has_value());
    EXPECT_EQ(pathFirst->filePath(), builtInTemplates + QStringLiteral("/Plain"));
    EXPECT_EQ(pathFirst->domain(), kTemplateDomainUser);

    const std::optional<NBTemplate> userFirst = NBTemplate::initWithXml(
        header + QStringLiteral("<template><user>1</user><path>~/Mine</path></template>"));
    ASSERT_TRUE(userFirst.has_value());
    EXPECT_EQ(userFirst->filePath(), userTemplates + QStringLiteral("/Mine"));

    EXPECT_FALSE(NBTemplate::initWithXml(header + QStringLiteral("<page><name>x</name></page>")));
    EXPECT_FALSE(NBTemplate::initWithXml(QStringLiteral("not a record")));

    LogCapture log;
    const std::optional<NBTemplate> odd = NBTemplate::initWithXml(
        header + QStringLiteral("<template><name>A</name><colour>red</colour><user>0</user></template>"));
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->name(), QStringLiteral("A"));
    EXPECT_EQ(odd->domain(), kTemplateDomainBuiltIn);
    EXPECT_EQ(log.records().filter(QStringLiteral("Unknown template node")).size(), 1);
}

TEST_F(TemplateTest, TheDictionaryFormAndTheDerivedGuid)
{
    NBTemplate record = NBTemplate::initWithDict(
        {{"name", "Grid"}, {"domain", 2}, {"group", "My Templates"}, {"path", "~/Grid"}});
    EXPECT_EQ(record.name(), QStringLiteral("Grid"));
    EXPECT_EQ(record.domain(), kTemplateDomainUser);
    EXPECT_EQ(record.groupName(), QStringLiteral("My Templates"));
    EXPECT_EQ(record.filePath(), userTemplates + QStringLiteral("/Grid"));
    EXPECT_EQ(NBTemplate().name(), QStringLiteral(""));
    EXPECT_FALSE(NBTemplate().name().isNull());

    // The GUID is looked up once, by the path, and kept.
    int lookUps = 0;
    SetPageTemplateGuidFinder([&](const QString &path) -> std::optional<QString> {
        ++lookUps;
        return path == userTemplates + QStringLiteral("/Grid") ? std::optional(QStringLiteral("GRID")) : std::nullopt;
    });
    EXPECT_EQ(record.guid(), QStringLiteral("GRID"));
    EXPECT_EQ(record.guid(), QStringLiteral("GRID"));
    EXPECT_EQ(lookUps, 1);
    EXPECT_TRUE(record.xml().contains(QStringLiteral("<id>GRID</id>")));
}
