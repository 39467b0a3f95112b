#pragma once

#include "Views/NBDrawingNoteView.h"
#include "Views/NBNoteView.h"

// The views of the kinds that show their content through a plain inner view
// (NBNoteContentView) until each gets its own: the extension of the note's
// file. Each offers the application's context menu of its kind. Audio,
// drawing, file, image, link, PDF, text, title, video and web notes have
// views of their own.

// Registers the classes below with the factory; called once at its first use.
bool RegisterContentNoteViews();

// Draws the extension of a note's file.
class NBNoteContentView : public QWidget
{
    Q_OBJECT

public:
    explicit NBNoteContentView(NBNote &note, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NBNote &m_note;
};
