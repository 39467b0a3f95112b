#pragma once

#include <QSlider>

class LBDocument;

// What a format panel's slider asks of its window: whether the progress
// window of long file work shows, and the document that the window's format
// pane edits (none when the selection is not in text).
class NBSliderWindow
{
public:
    virtual ~NBSliderWindow() = default;
    virtual bool fileStatusShowing() const = 0;
    virtual LBDocument *formatDocument() = 0;
};

// A format panel's slider: a whole drag, however many values it sends, is one
// change of the document (one will-change before the first value, one
// did-change after the release), so the text is laid out and announced once.
// While the progress window of long file work shows, presses are ignored.
class NBSlider : public QSlider
{
    Q_OBJECT

public:
    explicit NBSlider(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~NBSlider() override;

    // Not owned; the window's controller, given by the panel when it wakes.
    void setSliderWindow(NBSliderWindow *window) { m_window = window; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void unlock();

    NBSliderWindow *m_window = nullptr;
    LBDocument *m_changing = nullptr;  // between will-change and did-change
};
