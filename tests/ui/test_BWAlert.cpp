#include "AlertScript.h"
#include "BWAlert.h"
#include "BWAlertController.h"
#include "LogCapture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct Seen
{
    QString message;
    QString moreInfo;
    QStringList visibleButtons;  // titles of the buttons on the window
};

Seen Look(const BWAlertController &alert)
{
    Seen seen{alert.messageField()->toPlainText(), alert.infoField()->text(), {}};
    for (const QPushButton *button : {alert.button1(), alert.button2(), alert.button3()}) {
        if (!button->isHidden() && alert.rect().intersects(button->geometry()))
            seen.visibleButtons << button->text();
    }
    return seen;
}

} // namespace

TEST(BWAlert, AnswersTheTagOfTheButtonPressed)
{
    const QStringList three = {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")};
    const QStringList two = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    struct Case {
        const char *name;
        QStringList buttons;
        std::vector<AlertScript::Step> steps;
        int32_t answer;
    };
    const auto click = [](int button) {
        return [button](BWAlertController &alert) {
            QPushButton *buttons[] = {alert.button1(), alert.button2(), alert.button3()};
            QTest::mouseClick(buttons[button], Qt::LeftButton);
        };
    };
    const Case cases[] = {
        {"no titles, Return", {}, {PressKey(Qt::Key_Return)}, 0},
        {"no titles, keypad Enter", {}, {PressKey(Qt::Key_Enter, Qt::KeypadModifier)}, 0},
        {"no titles, click", {}, {click(0)}, 0},
        // The second button is out of sight but still answers Escape.
        {"one title, Escape", {QStringLiteral("Fine")}, {PressKey(Qt::Key_Escape)}, 1},
        {"two, click OK", two, {click(0)}, 0},
        {"two, click Cancel", two, {click(1)}, 1},
        {"two, Escape", two, {PressKey(Qt::Key_Escape)}, 1},
        {"three, click the third", three, {click(2)}, 2},
        {"three, Ctrl+D", three, {PressKey(Qt::Key_D, Qt::ControlModifier)}, 2},
        {"three, Ctrl+Shift+D", three, {PressKey(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier)}, 2},
        // Keys that press nothing are passed on; the alert waits for one that does.
        {"three, D alone", three,
         {[](BWAlertController &alert) {
             TypeKey(alert, Qt::Key_D);
             TypeKey(alert, Qt::Key_S, Qt::ControlModifier);
             EXPECT_TRUE(alert.isVisible());
             TypeKey(alert, Qt::Key_Return);
         }},
         0},
        {"two, Ctrl+C with the third hidden", two,
         {[](BWAlertController &alert) {
             TypeKey(alert, Qt::Key_C, Qt::ControlModifier);
             EXPECT_TRUE(alert.isVisible());
             TypeKey(alert, Qt::Key_Escape);
         }},
         1},
        // Closing the window is Escape.
        {"two, window closed", two, {[](BWAlertController &alert) { alert.close(); }}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlertScript script(c.steps);
        EXPECT_EQ(BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Message"), QStringLiteral("Details"),
                                                             c.buttons),
                  c.answer);
        EXPECT_TRUE(script.finished());
    }
}

TEST(BWAlert, ShowsTheTextsAndTheButtonsAsked)
{
    struct Case {
        QStringList buttons;
        QStringList visible;
    };
    const Case cases[] = {
        {{}, {QStringLiteral("OK")}},
        {{QStringLiteral("Go")}, {QStringLiteral("Go")}},
        {{QStringLiteral("Yes"), QStringLiteral("No")}, {QStringLiteral("Yes"), QStringLiteral("No")}},
        // A title's "&" is text, not a shortcut mark.
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Save & Quit")},
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Save && Quit")}},
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttons.join(u',').toStdString());
        LogCapture log;
        Seen seen;
        bool keptTheKeyboard = false;
        AlertScript script({[&](BWAlertController &alert) {
            seen = Look(alert);
            keptTheKeyboard = QApplication::focusWidget() == &alert;
            TypeKey(alert, Qt::Key_Return);
        }});
        BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Save the changes?"),
                                                   QStringLiteral("They will be lost."), c.buttons);
        EXPECT_EQ(seen.message, QStringLiteral("Save the changes?"));
        EXPECT_EQ(seen.moreInfo, QStringLiteral("They will be lost."));
        EXPECT_EQ(seen.visibleButtons, c.visible);
        EXPECT_TRUE(keptTheKeyboard);
        EXPECT_EQ(log.hasAssertion(QStringLiteral("Only 3 buttons allowed")), c.buttons.size() > 3);
    }
}

TEST(BWAlert, TheCheckBoxStateGoesToTheSuppressionFlag)
{
    struct Case {
        QStringList buttons;
        bool tick;
        QString boxTitle;
    };
    const Case cases[] = {
        {{}, false, QStringLiteral("Don't show this message again")},
        {{}, true, QStringLiteral("Don't show this message again")},
        {{QStringLiteral("OK")}, true, QStringLiteral("Don't show this message again")},
        {{QStringLiteral("Sync"), QStringLiteral("Cancel")}, true, QStringLiteral("Don't ask again")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttons.join(u',').toStdString() + (c.tick ? " ticked" : ""));
        bool suppress = true;
        bool clearedDuringTheRun = false;
        QString boxTitle;
        AlertScript script({[&](BWAlertController &alert) {
            clearedDuringTheRun = !suppress;
            boxTitle = alert.suppressionButton()->isVisible() ? alert.suppressionButton()->text() : QString();
            if (c.tick)
                QTest::mouseClick(alert.suppressionButton(), Qt::LeftButton, {}, QPoint(8, 8));
            TypeKey(alert, Qt::Key_Return);
        }});
        BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Sync?"), QString(), c.buttons, &suppress);
        EXPECT_TRUE(clearedDuringTheRun);
        EXPECT_EQ(boxTitle, c.boxTitle);
        EXPECT_EQ(suppress, c.tick);
    }
}

TEST(BWAlert, IsActiveInsideNestedAlertsAndNotAfter)
{
    std::vector<bool> active;
    int32_t innerAnswer = -1;
    AlertScript script({
        [&](BWAlertController &outer) {
            active.push_back(BWAlert::isAlertActive());
            innerAnswer = BWAlert::sharedInstance().giveAlertMessage(
                QStringLiteral("Inner"), QString(), {QStringLiteral("OK"), QStringLiteral("Cancel")});
            active.push_back(BWAlert::isAlertActive());
            TypeKey(outer, Qt::Key_Return);
        },
        [&](BWAlertController &inner) {
            active.push_back(BWAlert::isAlertActive());
            TypeKey(inner, Qt::Key_Escape);
        },
    });
    EXPECT_FALSE(BWAlert::isAlertActive());
    EXPECT_EQ(BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Outer"), QString()), 0);
    EXPECT_EQ(innerAnswer, 1);
    EXPECT_EQ(active, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(BWAlert::isAlertActive());
}

// The window is laid out for its texts: below the informative text everything
// moves by what the text needs, and what is not shown gives up its room.
TEST(BWAlertController, ShrinksByTheRoomOfWhatItDoesNotShow)
{
    bool flag = false;
    const QString longText = QStringLiteral("A longer informative text that needs more than one line, "
                                            "as it goes on and on about what happened and why.");
    BWAlertController oneLine(QStringLiteral("Message"), QStringLiteral("x"), {}, &flag);
    BWAlertController lines(QStringLiteral("Message"), longText, {}, &flag);
    BWAlertController noInfo(QStringLiteral("Message"), QString(), {}, &flag);
    BWAlertController noInfoNoBox(QStringLiteral("Message"), QString(), {}, nullptr);

    EXPECT_FALSE(noInfo.infoField()->isVisibleTo(&noInfo));
    EXPECT_FALSE(noInfoNoBox.suppressionButton()->isVisibleTo(&noInfoNoBox));
    // The one-line field is as designed; an empty text gives up the field and the gap below it.
    EXPECT_EQ(noInfo.height(), oneLine.height() - (oneLine.infoField()->height() + 12));
    EXPECT_EQ(noInfoNoBox.height(), noInfo.height() - (noInfo.suppressionButton()->height() + 12));
    // A longer text grows the field and the window by the same amount, the rest moving down.
    const int growth = lines.infoField()->height() - oneLine.infoField()->height();
    EXPECT_GT(growth, 0);
    EXPECT_EQ(lines.height(), oneLine.height() + growth);
    EXPECT_EQ(lines.button1()->y(), oneLine.button1()->y() + growth);
    EXPECT_EQ(lines.suppressionButton()->y(), oneLine.suppressionButton()->y() + growth);
    EXPECT_EQ(lines.infoField()->y(), oneLine.infoField()->y());
    // Nothing is cut off: the window holds its buttons.
    for (const BWAlertController *alert : {&oneLine, &lines, &noInfo, &noInfoNoBox})
        EXPECT_LE(alert->button1()->geometry().bottom(), alert->height());
}

// A run that ends with no button pressed must not read as consent.
TEST(BWAlert, AFailedRunAnswersTheSecondButtonOfAQuestion)
{
    const auto endWithoutAnswer = [](BWAlertController &alert) { alert.done(QDialog::Rejected); };
    struct Case {
        QStringList buttons;
        int32_t answer;
    };
    const Case cases[] = {
        {{QStringLiteral("OK"), QStringLiteral("Cancel")}, 1},
        {{QStringLiteral("Delete"), QStringLiteral("Cancel"), QStringLiteral("Keep")}, 1},
        {{QStringLiteral("OK")}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttons.join(u',').toStdString());
        LogCapture log;
        AlertScript script({endWithoutAnswer});
        EXPECT_EQ(BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Delete?"), QString(), c.buttons), c.answer);
        EXPECT_FALSE(BWAlert::isAlertActive());
        // A question is never shown again by itself.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(log.records().filter(QStringLiteral("ended without an answer")).size() == 1);
    }
}

TEST(BWAlert, AFailedNoticeIsShownAgainOnce)
{
    Seen again;
    AlertScript script({
        [](BWAlertController &alert) { alert.done(QDialog::Rejected); },
        [&](BWAlertController &alert) {
            again = Look(alert);
            alert.done(QDialog::Rejected);
        },
    });
    EXPECT_EQ(BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Disk full."), QStringLiteral("Free some.")), 0);
    ASSERT_TRUE(script.waitUntilFinished());
    EXPECT_EQ(again.message, QStringLiteral("Disk full."));
    EXPECT_EQ(again.moreInfo, QStringLiteral("Free some."));
    // The notice shown again is not shown a third time.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(BWAlert, ASheetReportsToItsDelegateBeforeItsWindowCloses)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    struct Report {
        int32_t answer = -1;
        uint64_t context = 0;
        bool ticked = false;
        bool windowStillThere = false;
    } report;
    int reports = 0;
    QPointer<BWAlertController> sheet;
    BWAlert::sharedInstance().startAlertMessage(
        QStringLiteral("Replace?"), QStringLiteral("The file exists."),
        {QStringLiteral("Replace"), QStringLiteral("Cancel")}, true, &host,
        [&](BWAlertController &alert, int32_t answer, uint64_t context) {
            ++reports;
            report = {answer, context, alert.suppressionButton()->isChecked(), sheet == &alert};
        },
        0xFEEDFACECAFEBEEFull);
    // It returns at once, the sheet on its window.
    sheet = qobject_cast<BWAlertController *>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->hostWindow(), &host);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(BWAlert::isAlertActive());
    QTest::mouseClick(sheet->suppressionButton(), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseClick(sheet->button2(), Qt::LeftButton);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(report.answer, 1);
    EXPECT_EQ(report.context, 0xFEEDFACECAFEBEEFull);
    EXPECT_TRUE(report.ticked);
    EXPECT_TRUE(report.windowStillThere);
    EXPECT_TRUE(BWAlert::sheetSuppressionFlag());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
}
