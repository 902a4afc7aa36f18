/*
 * Reports the screen's size through the platform screen helper and reads an image pixel as a
 * TColor.
 */
#include "DrawFrmFixture.h"

#include "platform/x11/Screen.h"

int DrawFrmFixture::ScreenWidth() {
    return ScreenSize().width();
}

int DrawFrmFixture::ScreenHeight() {
    return ScreenSize().height();
}

TColor DrawFrmFixture::PixelAt(const QImage& image, int x, int y) {
    return FromQColor(QColor(image.pixel(x, y)));
}
