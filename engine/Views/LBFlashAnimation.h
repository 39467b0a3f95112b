#pragma once

#include <QRectF>
#include <QVariantAnimation>

#include <optional>

// The flash briefly highlights the selection (after a find, or when the view
// is asked to show it) with a bubble that grows and shrinks around it.

// How long a flash lasts, in milliseconds.
inline constexpr int kFlashDuration = 200;
// An insertion point flashes as a bubble this wide, centred on the caret.
inline constexpr double kCaretFlashWidth = 16.0;
// The room the bubble takes around the flashed rectangle: sideways, and above
// and below text or a frame.
inline constexpr double kFlashPaddingX = 20.0;
inline constexpr double kFlashPaddingTextY = 6.0;
inline constexpr double kFlashPaddingFrameY = 20.0;

// The rectangle to flash for the drag-image rectangle of a selection; none when
// it has no height, or no width and is not an insertion point.
std::optional<QRectF> FlashRectForSelection(const QRectF &dragImageRect, bool insertionPoint);

// What a flash of the rectangle redraws at a zoom: the rectangle with the
// bubble's room around it, its corners on the device pixels of the zoom.
QRectF FlashRedrawRect(const QRectF &flashRect, bool frame, double zoom);

// Is told each step of a flash; the text view redraws its bubble at once.
class LBFlashClient
{
public:
    virtual ~LBFlashClient() = default;
    virtual void flashProgress(double progress) = 0;
};

// The flash's animation: progress 0 to 1 over kFlashDuration, easing in and
// out, each step handed to the client.
class LBFlashAnimation : public QVariantAnimation
{
    Q_OBJECT

public:
    explicit LBFlashAnimation(LBFlashClient *client, QObject *parent = nullptr);

    // Runs the animation to its end and returns then; input waits meanwhile.
    void runBlocking();

protected:
    void updateCurrentValue(const QVariant &value) override;

private:
    LBFlashClient *m_client;
};
