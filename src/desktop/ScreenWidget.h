#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

namespace tervane {

class CScreen;

// The rectangle that shows a picture in a window's client area: reduced with its aspect
// kept where the client area is smaller, never enlarged beyond the picture's own size, and
// centred.
QRect FittedRect(const QSize& client, const QSize& picture);
// The same enlarged as far as the client area allows (full screen, letterboxed).
QRect LetterboxRect(const QSize& client, const QSize& picture);

// Shows the BK's screen: the frame the screen composed at the last slice, in the fitted
// rectangle with the rest in the button-face colour, or letterboxed on black in full
// screen. It never takes the keyboard focus, so that the keys reach the main window.
class CScreenWidget : public QWidget {
    Q_OBJECT

public:
    CScreenWidget(const CScreen& screen, QWidget* parent = nullptr);

    void SetLetterboxed(bool letterboxed);
    bool IsLetterboxed() const { return m_letterboxed; }
    // Where the picture is drawn at the current size.
    QRect PictureRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CScreen& m_screen;
    bool m_letterboxed = false;
};

}  // namespace tervane
