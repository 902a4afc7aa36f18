#pragma once

#include "platform/canvas/Graphic.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The decoder behind one file extension. It throws EInvalidGraphic for data it rejects and
// EStreamError (EFOpenError, EReadError) when the file cannot be opened or ends too soon. It never
// returns null.
using TGraphicLoader = std::function<std::unique_ptr<TGraphic>(const QString& fileName)>;

// A picture loaded through the registry of file formats, which picks the decoder by the file's
// extension, ignoring letter case. The standard formats ("bmp", "ico", "jpg", "jpeg", "gif", "png")
// register themselves on first use of the registry.
class TPicture {
public:
    // Adds a format, or replaces the decoder of an extension already registered ("cur", "ani" come
    // from the cursor-file layer). The extension is given without its dot.
    static void RegisterFileFormat(const QString& extension, const QString& description,
                                   TGraphicLoader loader);
    static bool IsRegistered(const QString& extension);
    // Empty for an extension that is not registered.
    static QString Description(const QString& extension);
    // Every registered extension, without dots, in the order of registration.
    static QStringList Extensions();

    // Throws EInvalidGraphic with "Unknown picture file extension (.%s)" (the extension as the name
    // spells it) when no decoder is registered, and passes on the decoder's errors. On failure the
    // picture keeps what it held.
    void LoadFromFile(const QString& fileName);

    TGraphic* Graphic() const { return Content.get(); }
    std::unique_ptr<TGraphic> Release() { return std::move(Content); }

private:
    std::unique_ptr<TGraphic> Content;
};

// Loads a picture as an image stamp does: through the registry, and when that fails with a stream
// error, as a plain bitmap file ("Invalid image file" when it is none; an error opening the file
// passes on). Never returns null.
std::unique_ptr<TGraphic> LoadStampPicture(const QString& fileName);
