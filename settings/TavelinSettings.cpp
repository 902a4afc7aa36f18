/*
 * Reads and writes Tavelin's settings: default colours and stamps for each layer or slot, colours
 * read with a fallback when the stored text is no colour, font text applied to a font, custom
 * colours copied into their own section, and stamp entries parsed into a path and a flag. Each
 * reader falls back to a default, so that one bad value does not stop the rest of a load.
 */
#include "TavelinSettings.h"

#include "model/TextForms.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/NameValueList.h"
#include "platform/widgets/ColorDialog.h"

#include <QFileInfo>
#include <algorithm>

namespace TavelinSettings {

QString DefaultColorText(int layer) {
    // Layer 2, for example, gives names[1], "clRed"; any layer outside 1 to LayerCount gives
    // "clBlack".
    static const char* const names[] = {"clBlack", "clRed", "clLime", "clNavy", "clYellow"};
    return layer >= 1 && layer <= LayerCount ? QString(names[layer - 1]) : QString("clBlack");
}

TColor DefaultColor(int layer) {
    return TextToColor(DefaultColorText(layer));
}

QString DefaultStampEntry(int slot) {
    switch (slot) {
    case 0:
        return "QzArrowLT.cur";
    case 1:
        return "QzArrowRT.cur";
    case 2:
        return "Forbidden.ico";
    default:
        return {};
    }
}

int ReadLayerWidth(const TIniFile& ini, int layer) {
    return Keys::DrawWidth.At(layer).Read(ini, Section);
}

TColor ReadLayerColor(const TIniFile& ini, int layer) {
    // The stored text is read with the layer's own default, so a missing key gives that layer's
    // colour, and a text that is no colour falls back to the same colour below.
    const QString text = ini.ReadString(Section, Keys::DrawColor.At(layer).Name, DefaultColorText(layer));
    try {
        return TextToColor(text);
    } catch (const EConvertError&) {
        return DefaultColor(layer);
    }
}

void ApplyFontText(const QString& text, TFont& font) {
    // Fields split on ';', and a '"' quotes a field, so a quoted font name may hold a semicolon.
    const QStringList fields = SplitDelimited(text, ';', '"');
    int32_t size = 0;
    bool whole = fields.size() >= 3 && TryTextToInt(fields[1], size);
    if (whole) {
        try {
            // The result is thrown away: this call only tests whether the third field is a colour.
            TextToColor(fields[2]);
        } catch (const EConvertError&) {
            whole = false;
        }
    }
    // A whole text (at least three fields, an integer size and a colour) is applied to a fresh
    // font, which keeps only the charset and has no style. Any other text is parsed onto the
    // caller's font as it stands.
    if (whole) {
        TFont fresh;
        fresh.Charset = font.Charset;
        fresh.Style = 0;
        TextToFont(text, fresh);
        font = fresh;
    } else {
        TextToFont(text, font);
    }
    // The size is clamped after either path, so a stored size of any magnitude ends within plus or
    // minus MaxStoredFontSize.
    font.Size = std::clamp(font.Size, -MaxStoredFontSize, MaxStoredFontSize);
}

void WriteCustomColors(TIniFile& ini, const QStringList& lines) {
    // Every slot's key is written, whether or not lines holds a value for it.
    for (int slot = 0; slot < TColorDialog::CustomColorCount; ++slot) {
        const QString key = TColorDialog::CustomColorKey(slot);
        ini.WriteString(ColorsSection, key, NameValue(lines, key));
    }
}

std::optional<TStampEntry> ParseStampEntry(const QString& value, const QString& programFolder) {
    if (value.isEmpty()) return std::nullopt;
    TStampEntry entry;
    const qsizetype semicolon = value.indexOf(';');
    // Only the text before the first ';' is the path. For "Arrow.cur;0" the path is "Arrow.cur"
    // and the flag 0; for "Arrow.cur;x" or "Arrow.cur;" the flag is 1; without a ';' the flag
    // keeps its default.
    entry.Path = semicolon < 0 ? value : value.left(semicolon);
    if (semicolon >= 0) {
        const QChar flag = semicolon + 1 < value.size() ? value[semicolon + 1] : QChar();
        // isDigit also accepts non-ASCII digits, so the flag is taken only from an ASCII '0' to
        // '9'.
        entry.Flag = flag.isDigit() && flag.unicode() < 128 ? flag.digitValue() : 1;
    }
    // An entry such as ";2" has an empty path and gives no entry.
    if (entry.Path.isEmpty()) return std::nullopt;
    // A bare file name is taken from the program folder: with folder "/opt/app", "Arrow.cur"
    // becomes "/opt/app/Arrow.cur". A path holding a '/' is kept as it is, and so is a bare name
    // when the folder is empty.
    if (!entry.Path.contains('/')) {
        QString folder = programFolder;
        if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
        entry.Path = folder + entry.Path;
    }
    return entry;
}

} // namespace TavelinSettings
