/*
 * Registering the cursor format makes .cur and .ani files load through the picture registry,
 * whatever the case of their extension, as 32 by 32 graphics. Each test registers the format
 * itself before it loads anything. The tests then draw one stamp through an image step and switch
 * the graphic's transparency.
 */
#include "cursors/CurImg.h"
#include "model/ImageStep.h"
#include "platform/canvas/Canvas.h"
#include "platform/picture/Picture.h"

#include <gtest/gtest.h>

TEST(CursorRegistration, CursorFilesBecomeStampPicturesDrawn32By32) {
    RegisterCursorFormat();
    // "CUR" checks that the registry matches extensions regardless of case.
    for (const char* ext : {"cur", "ani", "CUR"}) {
        EXPECT_TRUE(TPicture::IsRegistered(ext)) << ext;
        EXPECT_EQ(TPicture::Description(ext), "Cursor file") << ext;
    }
    // A default stamp shipped beside the programs draws through the registry.
    TPicture picture;
    picture.LoadFromFile(QString(TAVELIN_BINARY_DIR) + "/QzArrowLT.cur");
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->Width(), 32);
    EXPECT_EQ(picture.Graphic()->Height(), 32);

    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    Canvas canvas(image);
    // The step loads the stamp by file name and draws it with its top-left at (10, 10). The 32 by
    // 32 stamp therefore covers 10 to 41 on each axis, so (11, 14) falls on the arrow, while (50,
    // 50) lies outside the stamp and must stay white.
    TImageStep step;
    step.FileName = QString(TAVELIN_BINARY_DIR) + "/QzArrowLT.cur";
    step.Transparent = true;
    step.StartX = 10;
    step.StartY = 10;
    step.Draw(canvas);
    // The arrow's dark outline runs down its left edge from the tip.
    EXPECT_NE(image.pixel(11, 14), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
}

TEST(CursorRegistration, PreviewOfATransparentCursorStampKeepsItsMask) {
    RegisterCursorFormat();
    TPicture picture;
    picture.LoadFromFile(QString(TAVELIN_BINARY_DIR) + "/QzArrowLT.cur");
    ASSERT_NE(picture.Graphic(), nullptr);
    // When opaque, the masked area at (30, 30) comes out white. When transparent, the same pixel
    // gets alpha 0, while (1, 1) on the outline stays fully opaque.
    picture.Graphic()->SetTransparent(false);
    EXPECT_EQ(picture.Graphic()->ToImage().pixel(30, 30), qRgb(255, 255, 255));
    picture.Graphic()->SetTransparent(true);
    const QImage preview = picture.Graphic()->ToImage();
    EXPECT_EQ(qAlpha(preview.pixel(30, 30)), 0);
    EXPECT_EQ(qAlpha(preview.pixel(1, 1)), 255);
}
