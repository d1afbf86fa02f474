#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

// A frameless top-level window whose whole look is an image with per-pixel alpha, pushed by its
// owner (it never paints anything else). It has no taskbar button and no entry in the task
// switcher or pager, keeps an ordinary place in the window order, and receives the mouse only
// where a pixel of its image is not fully transparent. Where no compositing manager blends it
// with the desktop, the fully transparent parts are cut out of the window, so the desktop shows
// there instead of black.
class LayeredWindow : public QWidget
{
public:
    explicit LayeredWindow(QWidget *parent = nullptr);

    // Shows image (its device pixel ratio taken into account) with its top-left corner at
    // topLeft in screen coordinates; the window takes the image's logical size and position.
    void Push(const QImage &image, QPoint topLeft);

    const QImage &PushedImage() const { return m_image; }
    // Where the window takes mouse input, in window coordinates.
    const QRegion &InputShape() const { return m_shape; }
    // How often the input shape was rebuilt (it is rebuilt only when the footprint changes).
    int ShapeRebuilds() const { return m_shapeRebuilds; }

    // The parts of an image that are not fully transparent, in logical pixels; hash receives a
    // digest of them, so that an unchanged footprint is recognised without building a region.
    static QRegion OpaqueRegion(const QImage &image, quint64 *hash = nullptr);
    static quint64 FootprintHash(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QImage m_image;
    QRegion m_shape;
    quint64 m_footprint = 0;
    int m_shapeRebuilds = 0;
    bool m_nativePrepared = false;
};
