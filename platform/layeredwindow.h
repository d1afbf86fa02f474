#pragma once

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <optional>

// What a push changes of the window's look, as far as the pusher knows. The default claims
// nothing: any pixel may have changed, and so may the footprint.
struct PushHint
{
    // Where the new image may differ from the last one pushed, in logical pixels of the window;
    // nothing for "anywhere". Outside it the new image must be the same as the last, pixel for
    // pixel: only this region is repainted. An empty region repaints nothing.
    std::optional<QRegion> changed;
    // Whether any pixel may have become fully transparent or stopped being so. When false, the
    // input shape of the last push is kept without looking at the image.
    bool footprintMayChange = true;
};

// A frameless top-level window whose whole look is an image with per-pixel alpha, pushed by its
// owner (it never paints anything else). It has no taskbar button and no entry in the task
// switcher or pager, keeps an ordinary place in the window order, and receives the mouse only
// where a pixel of its image is not fully transparent. The fully transparent parts are cut out
// of the window. Where no compositing manager blends the rest with what lies beneath (the window
// system would show it on black), the window draws the desktop's own background under its image
// itself, as desktop panels do: the wallpaper, or the desktop's colour where there is none,
// followed when it changes, when the window moves and when a compositing manager starts or
// stops. Other windows beneath do not show through the half-transparent parts then; the
// wallpaper does.
class LayeredWindow : public QWidget
{
public:
    explicit LayeredWindow(QWidget *parent = nullptr);

    // Shows image (its device pixel ratio taken into account) with its top-left corner at
    // topLeft in screen coordinates; the window takes the image's logical size and position.
    // The hint narrows what is repainted and whether the input shape is looked at again; it is
    // set aside (everything repainted, the footprint examined) for the first push and for an
    // image of another size or device pixel ratio than the last. Its region is also set aside
    // for an image whose device pixel ratio is not a whole number.
    void Push(const QImage &image, QPoint topLeft, const PushHint &hint = {});

    // While on, and while the window draws the desktop under its image, the window asks the
    // window system where it stands some thirty times a second and draws the desktop anew when
    // it moved: a window manager moving the window (a drag by its owner's handle) may tell it
    // only when the move ends. Each ask is a round trip to the window system.
    void TrackMoves(bool on);

    const QImage &PushedImage() const { return m_image; }
    // Where the window takes mouse input, in window coordinates.
    const QRegion &InputShape() const { return m_shape; }
    // How often the input shape was rebuilt: only when a push that may change the footprint
    // did change it.
    int ShapeRebuilds() const { return m_shapeRebuilds; }

    // The parts of an image that are not fully transparent, in logical pixels; hash receives a
    // digest of them, so that an unchanged footprint is recognised without building a region.
    static QRegion OpaqueRegion(const QImage &image, quint64 *hash = nullptr);
    // That digest alone, for pushes that may change the footprint.
    static quint64 FootprintHash(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void PrepareNative();

    QImage m_image;
    QRegion m_shape;
    quint64 m_footprint = 0;
    int m_shapeRebuilds = 0;
    bool m_nativePrepared = false;
    QTimer m_moveTracker;
    QPoint m_trackedOrigin; // where the window stands while moves are tracked
};
