#pragma once

#include <QImage>

class Canvas;

// One decoded picture of any registered kind, drawn at its natural size. It stands apart from the
// registry of file formats so that the canvas can draw a picture without knowing any format.
class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // Each kind has its own rule: a bitmap leaves out the colour of its bottom-left pixel (white for a
    // monochrome one); pictures with an alpha channel, a transparent colour index or a mask keep their
    // own and ignore the switch.
    virtual void SetTransparent(bool on) { IsTransparent = on; }
    bool Transparent() const { return IsTransparent; }

    // Top-left corner at (x, y) on canvas.Image(), honouring Transparent(), clipped to the image and to
    // canvas.ClipRegion when that is not empty. The canvas pixels keep alpha 0xFF.
    virtual void Draw(Canvas& canvas, int x, int y) const = 0;
    // The picture for previews and list icons: Format_ARGB32, fully transparent wherever Draw would
    // leave the canvas as it is, so the preview shows its own background there.
    virtual QImage ToImage() const = 0;

protected:
    bool IsTransparent = false;
};
