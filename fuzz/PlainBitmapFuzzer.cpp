// The plain-bitmap reading an image stamp falls back on when the registry's reader fails.
#include "FuzzSupport.h"
#include "platform/Exceptions.h"
#include "platform/canvas/Canvas.h"
#include "platform/picture/BmpFormat.h"
#include "platform/picture/PictureFile.h"

// The input becomes a .bmp file for the plain bitmap reader. Only EInvalidGraphic counts as a
// refusal; any other exception leaves this function and the fuzzer reports it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteFuzzFile(data, size, QStringLiteral("bmp"));
    std::unique_ptr<TGraphic> graphic;
    try {
        graphic = LoadPlainBitmapFile(path);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    FUZZ_CHECK(graphic, "a null picture");
    // The product is taken in 64 bits, so two large sides cannot overflow int before the check.
    FUZZ_CHECK(qint64(graphic->Width()) * graphic->Height() <= kMaxPicturePixels, "too many pixels");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    Canvas canvas(image);
    graphic->SetTransparent(true);
    // Drawn at -2, -2, so the picture's top and left edges fall outside the canvas.
    graphic->Draw(canvas, -2, -2);
    graphic->ToImage();
    return 0;
}
