/*
 * Reads Framory's drawing colour, falling back to the key's default on unreadable text, and gives
 * the one default stamp entry, in slot 0.
 */
#include "FramorySettings.h"

#include "platform/Convert.h"
#include "platform/Exceptions.h"

namespace FramorySettings {

QString DefaultStampEntry(int slot) {
    return slot == 0 ? QStringLiteral("Forbidden.ico") : QString();
}

TColor ReadDrawColor(const TIniFile& ini) {
    try {
        return TextToColor(Keys::DrawColor.Read(ini, Section));
    } catch (const EConvertError&) {
        return TextToColor(Keys::DrawColor.Default);
    }
}

} // namespace FramorySettings
