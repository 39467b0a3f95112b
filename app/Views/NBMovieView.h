#pragma once

#include "BWView.h"

#include <QSizeF>

#include <memory>

class NBMovie;

// The surface on which a video note's movie shows its picture: black, then
// the player's newest picture fitted into it. It asks for the movie's player
// as soon as it is placed and again when the movie reports it ready, but
// shows a picture only while the movie's note is on the page shown. A double
// click stops a playing movie and plays a stopped one from the start; a
// single click selects the note when clicks select.
class NBMovieView : public BWView
{
    Q_OBJECT

public:
    NBMovieView(const QRect &frame, std::shared_ptr<NBMovie> movie, QWidget *parent = nullptr);
    ~NBMovieView() override;

    const std::shared_ptr<NBMovie> &movie() const { return m_movie; }
    void setMovie(std::shared_ptr<NBMovie> movie);
    QSizeF naturalSize() const;
    // Makes the movie's player, or, once it is ready, shows its pictures here.
    void createPlayerLayer();
    // Whether the view shows the player's pictures.
    bool showsPlayer() const { return m_showsPlayer; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void observeMovie();

    std::shared_ptr<NBMovie> m_movie;
    bool m_showsPlayer = false;
    bool m_doubleClick = false;
};
