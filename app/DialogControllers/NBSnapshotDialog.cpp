/*
 * Takes a camera picture in a window-modal sheet and puts it on a notebook page as an image note.
 * One shared dialog object serves all notebooks, and a set m_pageView marks it as busy.
 * takeSnapshot builds the window and starts the recorder; the start button runs a countdown that
 * ends in a request for a picture, and snapshotReady receives the result. OK stores the picture
 * and then ends through handleCancel, the common way out that stops the camera and frees the
 * object for the next use.
 */
#include "DialogControllers/NBSnapshotDialog.h"

#include "BWAlertService.h"
#include "BWImage.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBVideoController.h"
#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBDialogHelpDialog.h"
#include "DialogControllers/NBSnapshotCell.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "SystemBeep.h"
#include "Views/NBMoviePreview.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "bwImageSaving.h"
#include "bwLog.h"
#include "bwStrings.h"
#include "bwUniqueName.h"
#include "Model/NBNotebookParts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSoundEffect>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kCantSnapshot = QStringLiteral("Can't take a snapshot.");
const QString kSnapshotFailed = QStringLiteral("Snapshot failed.");
constexpr int kCountdownMilliseconds = 1000;
// The countdown's first firing finds this and shows one less.
constexpr int kCountdownStart = 4;
// The longest side, in either direction, that a stored picture may have.
constexpr double kStoredSide = 900;
constexpr double kJpegQuality = 0.75;
enum Tab { kLiveTab = 0, kStillTab = 1 };

} // namespace

// Doubles a small picture until it is at least 600 by 450, then halves it while it exceeds 900 by
// 700. So 320 x 240 becomes 640 x 480. The upper limit has the last word: 1920 x 1080 goes through
// 960 x 540 to 480 x 270, below the first minimum. The empty check comes first because doubling
// zero would never end.
QSizeF SnapshotPreviewArea(QSizeF size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QSizeF();
    while (size.width() < 600 || size.height() < 450)
        size *= 2;
    while (size.width() > 900 || size.height() > 700)
        size = QSizeF(std::floor(size.width() / 2), std::floor(size.height() / 2));
    return size;
}

// Shrinks and never enlarges, keeping the proportions: 1600 x 1200 becomes 900 x 675, while 640 x
// 480 stays as it is.
QSizeF SnapshotStoredSize(QSizeF size)
{
    if (size.width() <= kStoredSide && size.height() <= kStoredSide)
        return size;
    return size.scaled(kStoredSide, kStoredSide, Qt::KeepAspectRatio);
}

NBSnapshotDialog &NBSnapshotDialog::sharedInstance()
{
    // Never destroyed: the recorder may still speak to it while the application quits.
    static NBSnapshotDialog *dialog = new NBSnapshotDialog;
    return *dialog;
}

NBSnapshotDialog::NBSnapshotDialog()
{
    m_countdownTimer.setInterval(kCountdownMilliseconds);
    connect(&m_countdownTimer, &QTimer::timeout, this, &NBSnapshotDialog::countdownTimerFired);
    m_countdownSound = new QSoundEffect(this);
    m_countdownSound->setSource(QUrl(QStringLiteral("qrc:/sounds/Snapshot Countdown.wav")));
}

void NBSnapshotDialog::takeSnapshot(NBWindowController &controller)
{
    NBVideoController &video = NBVideoController::sharedInstance();
    video.stop(true);
    NBSnapshotDialog &dialog = sharedInstance();
    // m_pageView stays set from here until handleCancel, so it tells whether another sheet is
    // still up.
    if (dialog.m_pageView) {
        GiveAlert(kCantSnapshot, QStringLiteral("Another notebook is taking a snapshot. You can only do this in one "
                                                "notebook at a time."));
        return;
    }
    if (video.status() != NBVideoController::kIdle || NBRecorder::sharedInstance().isRecording()) {
        GiveAlert(kCantSnapshot,
                  QStringLiteral("The camera or microphone is still in use. Please wait a moment and try again."));
        return;
    }
    dialog.m_pageView = controller.pageView();
    if (!dialog.m_pageView || !dialog.setup()) {
        // Cleared again on failure, or later attempts would be refused as if a snapshot were under
        // way.
        dialog.m_pageView = nullptr;
        return;
    }
    dialog.m_window->show();
}

// Builds the window and gets the camera going before takeSnapshot shows anything. On failure the
// window is discarded and false comes back, leaving the caller to clear m_pageView.
bool NBSnapshotDialog::setup()
{
    makeWindow();
    if (!startPreview()) {
        discardWindow();
        return false;
    }
    m_previewButton->setEnabled(false);
    // Fixed when the sheet opens; handleOK places the note here however long the picture takes.
    m_insertionPoint = m_pageView->insertionPoint(kNoteTypeImage);
    // The size is worked out once and kept with its white flash image, as the shared object
    // outlives the window and handleCancel resets neither.
    if (m_previewSize.isEmpty()) {
        NBRecorder &recorder = NBRecorder::sharedInstance();
        m_previewSize = SnapshotPreviewArea(recorder.previewSize(false));
        if (m_previewSize.isEmpty()) {
            // startPreview has already started the recorder, so it must be stopped before giving
            // up.
            recorder.stop(true);
            discardWindow();
            return false;
        }
        m_flash = QImage(m_previewSize.toSize(), QImage::Format_RGB32);
        m_flash.fill(Qt::white);
    }
    layOut();
    return true;
}

void NBSnapshotDialog::makeWindow()
{
    auto *window = new QDialog(m_pageView->window());
    m_window = window;
    window->setWindowTitle(QStringLiteral("Snapshot"));
    window->setWindowModality(Qt::WindowModal);
    window->installEventFilter(this);

    m_tabView = new QStackedWidget(window);
    m_preview = new NBMoviePreview;
    m_tabView->insertWidget(kLiveTab, m_preview);
    auto *still = new QWidget;
    auto *stillLayout = new QGridLayout(still);
    stillLayout->setContentsMargins(0, 0, 0, 0);
    m_imageView = new QLabel(still);
    m_imageView->setScaledContents(true);
    m_spinner = new QProgressBar(still);
    // An empty range makes the bar a busy indicator with no percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedWidth(120);
    // Picture and spinner share one grid cell, so the spinner lies over the middle of the picture.
    stillLayout->addWidget(m_imageView, 0, 0);
    stillLayout->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    m_tabView->insertWidget(kStillTab, still);

    m_countdownField = new QLabel(window);
    m_countdownField->setAlignment(Qt::AlignCenter);
    QFont digits = m_countdownField->font();
    digits.setPointSizeF(digits.pointSizeF() * 2.5);
    digits.setBold(true);
    m_countdownField->setFont(digits);
    m_startButton = new NBSnapshotCell(window);
    connect(m_startButton, &QPushButton::clicked, this, &NBSnapshotDialog::startTimer);

    auto *buttons = new QDialogButtonBox(window);
    QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_previewButton = buttons->addButton(QStringLiteral("Preview"), QDialogButtonBox::ActionRole);
    m_okButton = buttons->addButton(QDialogButtonBox::Ok);
    m_okButton->setDefault(false);
    m_okButton->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, &NBSnapshotDialog::giveHelp);
    connect(cancel, &QPushButton::clicked, this, &NBSnapshotDialog::handleCancel);
    connect(m_previewButton, &QPushButton::clicked, this, &NBSnapshotDialog::returnToPreview);
    connect(m_okButton, &QPushButton::clicked, this, &NBSnapshotDialog::handleOK);
    // Escape and the window's close box cancel.
    connect(window, &QDialog::rejected, this, &NBSnapshotDialog::handleCancel);
    // The notebook window may close with the sheet up: the camera stops then.
    connect(window, &QObject::destroyed, this, [this] {
        // handleCancel ends in discardWindow, which must find no window here: this one is already
        // being destroyed.
        m_window.clear();
        handleCancel();
    });

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(m_tabView, 0, Qt::AlignHCenter);
    layout->addWidget(m_countdownField);
    layout->addWidget(m_startButton, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
}

void NBSnapshotDialog::layOut()
{
    // The preview area gets the camera's area; the window grows around it.
    m_tabView->setFixedSize(m_previewSize.toSize());
    m_window->adjustSize();
}

// Brings the sheet back to its state before a picture: nothing taken, OK disabled, camera running.
// It serves the opening, the start of a countdown, the Preview button and the retry after a failed
// picture. If the recorder is already running the live view appears at once; otherwise the spinner
// shows until recordingWillStart is called.
bool NBSnapshotDialog::startPreview()
{
    m_snapshot = QImage();
    m_okButton->setEnabled(false);
    m_previewButton->setEnabled(false);
    m_countdownField->clear();
    NBRecorder &recorder = NBRecorder::sharedInstance();
    if (recorder.isRecording()) {
        recordingWillStart();
        return true;
    }
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    recorder.setChoices({preferences.preferredAudioGuid(), preferences.preferredVideoGuid(),
                         preferences.videoSizeIndex()});
    if (!recorder.setupSnapshotRecorder(this)) {
        // Left enabled so that a person can try again through returnToPreview; during setup the
        // window is discarded instead.
        m_previewButton->setEnabled(true);
        return false;
    }
    m_tabView->setCurrentIndex(kStillTab);
    m_imageView->clear();
    m_spinner->show();
    if (!recorder.start())
        LogString(QStringLiteral("Recorder not started"));
    return true;
}

void NBSnapshotDialog::recordingWillStart()
{
    // The sheet may have been cancelled while the camera was starting.
    if (!m_window)
        return;
    m_spinner->hide();
    m_tabView->setCurrentIndex(kLiveTab);
    m_preview->addPreviewLayer();
}

// Goes through startPreview first, so a countdown begun while an old picture is showing returns to
// the live view and drops that picture. A second click during the countdown does nothing.
void NBSnapshotDialog::startTimer()
{
    if (m_countdownTimer.isActive() || !m_window || !startPreview())
        return;
    m_countdown = kCountdownStart;
    m_countdownTimer.start();
    // The first firing is made by hand so that the count appears at once. It turns 4 into 3; the
    // timer then shows 2 and 1 a second apart, and the picture is requested three seconds after
    // the click.
    countdownTimerFired();
}

void NBSnapshotDialog::countdownTimerFired()
{
    playTick();
    // Holds the count before the decrement: 4, 3 and 2 show the next lower number, and 1 takes the
    // picture.
    const int before = m_countdown--;
    if (before >= 2) {
        m_countdownField->setText(QString::number(m_countdown));
        return;
    }
    m_countdownField->clear();
    m_countdownTimer.stop();
    // White until the picture comes, as a flash.
    showSnapshot(m_flash);
    NBRecorder::sharedInstance().takeSnapshot();
}

void NBSnapshotDialog::playTick()
{
    ++m_ticksPlayed;
    m_countdownSound->play();
}

void NBSnapshotDialog::showSnapshot(const QImage &picture)
{
    // Holds the white flash too for a moment. OK has been disabled since startPreview and is
    // enabled in snapshotReady, so the flash is not offered for saving.
    m_snapshot = picture;
    m_imageView->setPixmap(QPixmap::fromImage(picture));
    m_spinner->hide();
    m_tabView->setCurrentIndex(kStillTab);
}

// Ends the wait begun by countdownTimerFired. A null picture means failure: the person is told and
// the preview restarts, either at once or, if another modal window is in front, when the sheet is
// next activated.
void NBSnapshotDialog::snapshotReady(const QImage &picture)
{
    if (!m_window)
        return;
    if (!picture.isNull()) {
        showSnapshot(picture);
        m_okButton->setEnabled(true);
        m_previewButton->setEnabled(true);
        return;
    }
    if (m_window->isVisible())
        platform::SystemBeep();
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == m_window) {
        GiveAlert(kSnapshotFailed, QStringLiteral("I could not retrieve the snapshot from the camera. Please try again."));
        // Looked at again because the sheet may have gone by the time the alert returns.
        if (m_window)
            startPreview();
    } else {
        // An alert now would compete with the other modal window, so eventFilter picks this up on
        // the sheet's next activation.
        m_restartWhenKey = true;
    }
}

bool NBSnapshotDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The window may be on its way out when other events come: only the
    // awaited activation looks at it.
    if (event->type() == QEvent::WindowActivate && m_restartWhenKey && watched == m_window) {
        // Cleared before the restart, so one failure leads to one restart however often the window
        // is activated.
        m_restartWhenKey = false;
        startPreview();
    }
    return QObject::eventFilter(watched, event);
}

void NBSnapshotDialog::returnToPreview()
{
    if (m_window)
        startPreview();
}

void NBSnapshotDialog::giveHelp()
{
    NBDialogHelpDialog::giveHelp(QStringLiteral("HelpSnapshot"), QStringLiteral("Snapshot"));
}

// Turns the picture into a file reference, then into a note on the page. It first writes a scaled
// JPEG to a temporary file and lets the notebook import that; if this fails, it builds the
// reference from the image in memory. Whatever the outcome, it finishes through handleCancel.
void NBSnapshotDialog::handleOK()
{
    NBPageView *pageView = m_pageView;
    const std::shared_ptr<NBPage> page = pageView ? pageView->page() : nullptr;
    NBNotebook *notebook = pageView ? pageView->notebook() : nullptr;
    if (!page || !notebook || m_snapshot.isNull()) {
        handleCancel();
        return;
    }
    const QSizeF size = SnapshotStoredSize(m_snapshot.size());
    const std::shared_ptr<BWImage> image = BWImage::initWithCGImage(m_snapshot, m_snapshot.size());
    std::shared_ptr<NBFileRef> fileRef;
    ImageSaveInfo save;
    save.path = UniqueFileName(QDir::tempPath(), guidString(), QStringLiteral("jpg"));
    save.format = kImageFormatJPEG;
    save.quality = kJpegQuality;
    if (SaveImageCore(image.get(), save, int32_t(size.width()), int32_t(size.height())) && !save.writeFailed) {
        fileRef = NBFileRef::fileRefWithPath(save.path, *notebook, guidString(), QString());
        if (fileRef) {
            fileRef->setImageFormat(kImageFormatJPEG);
            // The notebook takes the file in, then the file goes.
            fileRef->setDeleteFileWhenImported(true);
        } else {
            // Without a reference nothing will import the file and delete it afterwards, so it is
            // removed here.
            QFile::remove(save.path);
        }
    }
    if (!fileRef) {
        fileRef = NBFileRef::fileRefWithImage(image, *notebook, guidString());
        if (fileRef)
            fileRef->setExtension(QStringLiteral("jpg"));
    }
    if (!fileRef) {
        GiveAlert(kSnapshotFailed, QStringLiteral("I can't save the snapshot to the notebook."));
        handleCancel();
        return;
    }
    fileRef->scheduleWorkOrder();
    NoteSourceInfo info;
    info.guid = fileRef->guid();
    if (const std::shared_ptr<NBNote> note =
            MakeNoteFromDataOrFile(*notebook, *page, kNoteTypeImage, info, NIL_UNDO_ID, nullptr)) {
        // The frame uses the reduced size, so a 1600 x 1200 picture takes up 900 x 675 on the
        // page.
        note->setFrame(QRectF(m_insertionPoint, size));
        if (NBNoteView *view = NBNoteView::viewForNote(note, m_insertionPoint)) {
            pageView->installNote(view);
            view->ensureSelectionVisible();
        }
        if (NBNotebookStorage *storage = notebook->storage()) {
            // The page is saved along with the note, as it has just gained one.
            storage->saveElement(note);
            storage->saveElement(page);
        }
    }
    // Here this is plain cleanup: the note is already in place and is not taken back.
    handleCancel();
}

// Ends a session in whatever state it is, including one whose window has already gone. The timer
// stops first, so that no late firing asks a stopped recorder for a picture. Clearing m_pageView
// lets takeSnapshot accept the next request.
void NBSnapshotDialog::handleCancel()
{
    m_countdownTimer.stop();
    NBRecorder &recorder = NBRecorder::sharedInstance();
    if (recorder.hasSession())
        recorder.stop(true);
    m_pageView = nullptr;
    m_restartWhenKey = false;
    m_snapshot = QImage();
    discardWindow();
}

void NBSnapshotDialog::discardWindow()
{
    QDialog *window = m_window;
    // Forgotten before it is hidden, so that callbacks checking m_window from now on see no sheet.
    m_window.clear();
    if (!window)
        return;
    // Cuts the rejected and destroyed signals. Otherwise the deferred deletion would call
    // handleCancel later and could end a session opened in the meantime.
    window->disconnect(this);
    window->removeEventFilter(this);
    window->hide();
    // Deletion waits for the event loop, since this may be running inside a click on one of the
    // window's own buttons.
    window->deleteLater();
}
