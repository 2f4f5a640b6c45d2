#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include "desktop/PictureGeometry.h"

namespace tervane {

class CScreen;

// Shows the BK's screen: the frame the screen composed at the last slice, at the monitor's
// 4:3 aspect and the chosen scaling, with the rest in the button-face colour, or as large
// as fits on black in full screen. It never takes the keyboard focus, so that the keys
// reach the main window.
class CScreenWidget : public QWidget {
    Q_OBJECT

public:
    CScreenWidget(const CScreen& screen, QWidget* parent = nullptr);

    void SetLetterboxed(bool letterboxed);
    bool IsLetterboxed() const { return m_letterboxed; }
    void SetScaling(const PictureScaling& scaling);
    const PictureScaling& Scaling() const { return m_scaling; }
    // The picture scale (1..4) the widget asks its window for.
    void SetPreferredScale(int scale);
    // Where the picture is drawn at the current size.
    QRect PictureRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CScreen& m_screen;
    bool m_letterboxed = false;
    PictureScaling m_scaling;
    int m_preferredScale = PictureScaling{}.scale;
};

}  // namespace tervane
