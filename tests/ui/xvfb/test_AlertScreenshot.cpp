#include "../AlertScript.h"
#include "BWAlert.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Screenshots of a window as the X server shows it, once it has stopped
// changing (the server may lag behind what the program has drawn).
QImage SettledScreenshot(const QWidget &window)
{
    QImage previous;
    QImage shot;
    const bool settled = QTest::qWaitFor([&] {
        const QRect frame = window.frameGeometry();
        shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        const bool same = !previous.isNull() && shot == previous;
        previous = shot;
        return same;
    });
    EXPECT_TRUE(settled);
    return shot.convertToFormat(QImage::Format_RGB32);
}

// The share of pixels that differ by more than antialiasing and font hinting
// explain: any channel off by more than 48.
double DifferingShare(const QImage &a, const QImage &b)
{
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}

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
