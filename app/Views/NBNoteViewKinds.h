#pragma once

#include "Views/NBDrawingNoteView.h"
#include "Views/NBNoteView.h"

// The views of the kinds that show their content through a plain inner view
// (NBNoteContentView) until each gets its own: the extension of the note's
// file. Each offers the application's context menu of its kind (audio the
// video one). Drawing, file, image, link, PDF, text and title notes have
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

// A video's inner view is its movie's picture (NBMovieView), and its natural
// size the picture's.
class NBVideoNoteView : public NBNoteView
{
    Q_OBJECT

public:
    explicit NBVideoNoteView(const std::shared_ptr<NBNote> &note);
    QMenu *menuForEvent(QContextMenuEvent *event) override;
    QSizeF bestSize() const override;
};

class NBAudioNoteView : public NBVideoNoteView
{
    Q_OBJECT

public:
    explicit NBAudioNoteView(const std::shared_ptr<NBNote> &note);
};

class NBWebNoteView : public NBNoteView
{
    Q_OBJECT

public:
    explicit NBWebNoteView(const std::shared_ptr<NBNote> &note);
    QMenu *menuForEvent(QContextMenuEvent *event) override;
};
