#include "../AlertScript.h"
#include "BWAlert.h"
#include "Screenshots.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QString kReference = QStringLiteral(QUILO_FIXTURES_DIR "/ui/alert-three-buttons.png");
const QString kActual = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/alert-three-buttons.png");

} // namespace

// An alert with three buttons, a check box and an informative text, as the
// user sees it. QUILO_UPDATE_REFERENCE_IMAGES=1 makes the reference anew.
TEST(AlertScreenshot, MatchesTheReference)
{
    QImage shot;
    AlertScript script({[&](BWAlertController &alert) {
        shot = SettledScreenshot(alert);
        TypeKey(alert, Qt::Key_D, Qt::ControlModifier);
    }});
    bool suppress = false;
    const int32_t answer = BWAlert::sharedInstance().giveAlertMessage(
        QStringLiteral("Do you want to save the changes to \u201CTrip notes\u201D?"),
        QStringLiteral("Your changes will be lost if you don't save them. The notebook keeps its last "
                       "saved version."),
        {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")}, &suppress);
    EXPECT_EQ(answer, 2);
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    shot.save(kActual);

    if (qEnvironmentVariableIntValue("QUILO_UPDATE_REFERENCE_IMAGES") == 1) {
        ASSERT_TRUE(shot.save(kReference));
    }
    const QImage reference = QImage(kReference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << kReference.toStdString();
    ASSERT_EQ(shot.size(), reference.size()) << "see " << kActual.toStdString();
    EXPECT_LE(DifferingShare(shot, reference), 0.005) << "see " << kActual.toStdString();
}
