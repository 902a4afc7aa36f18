/*
 * Maps FFmpeg results, which are negative errno values wrapped by AVERROR, to the AVI result codes
 * for reading, creating and writing, and turns a failed open's code into the text shown to the
 * user. Each mapping is a plain switch or comparison, so any error it does not name falls to one
 * fixed code for that kind of call.
 */
#include "platform/avi/AviErrors.h"

#include <QString>
#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

AviResult AviReadResult(int error) {
    switch (error) {
    case AVERROR(ENOMEM):
        return AVIERR_MEMORY;
    case AVERROR(ENOENT):
    case AVERROR(EACCES):
    case AVERROR(EPERM):
    case AVERROR(EISDIR):
    case AVERROR(ENOTDIR):
    case AVERROR(ENAMETOOLONG):
    case AVERROR(ELOOP):
    case AVERROR(ENXIO):
    case AVERROR(EMFILE):
    case AVERROR(ENFILE):
        return AVIERR_FILEOPEN;
    case AVERROR(EIO):
        return AVIERR_FILEREAD;
    // Any error not listed, FFmpeg's own data errors among them, counts as bad data and not as a
    // disk failure.
    default:
        return AVIERR_BADFORMAT;
    }
}

AviResult AviCreateResult(int error) {
    return error == AVERROR(ENOMEM) ? AVIERR_MEMORY : AVIERR_FILEOPEN;
}

AviResult AviWriteResult(int error) {
    return error == AVERROR(ENOMEM) ? AVIERR_MEMORY : AVIERR_FILEWRITE;
}

QString AviOpenMessage(AviResult result) {
    switch (result) {
    case AVIERR_BADFORMAT:
        return QStringLiteral("The file couldn't be read");
    case AVIERR_MEMORY:
        return QStringLiteral("The file could not be opened because of insufficient memory.");
    case AVIERR_FILEREAD:
        return QStringLiteral("A disk error occurred while reading the file.");
    case AVIERR_FILEOPEN:
        return QStringLiteral("A disk error occurred while opening the file.");
    // AVIERR_OK and every other code give an empty string.
    default:
        return QString();
    }
}
