#pragma once

#include "platform/Colors.h"
#include "settings/SettingsKey.h"
#include "settings/TavelinSettings.h"

#include <QString>

class TIniFile;

// Framory's own section of its settings file and its key table. The section name, key names, value
// forms and defaults are stored in users' files: never rename a key or change its form.
namespace FramorySettings {

inline const QString Section = QStringLiteral("AviSettings");

namespace Keys {
// The drawing defaults, set by the options dialog and by the colour, pen width and text style
// commands. The default font is Tavelin's.
inline const TTextKey DrawColor{QStringLiteral("DrawColor"), QStringLiteral("clBlack")};
inline const TIntKey DrawWidth{QStringLiteral("DrawWidth"), 3};
inline const TTextKey Font{QStringLiteral("Font"), TavelinSettings::DefaultFontText};
// The main window's restored placement. Left and Top, which the options dialog writes too, are
// centred on the screen without them.
inline const TIntKey Width{QStringLiteral("Width"), 800};
inline const TIntKey Height{QStringLiteral("Height"), 600};
inline const TIntKey Left{QStringLiteral("Left")};
inline const TIntKey Top{QStringLiteral("Top")};
inline const TIntKey PanelWidth{QStringLiteral("PanelWidth"), 400};
inline const TBoolKey Maximized{QStringLiteral("Maximized"), false};
// The folder of frame exports; without it the user's pictures folder is taken.
inline const TTextKey SavePath{QStringLiteral("SavePath"), {}};
} // namespace Keys

// A stamp slot's entry when its "Image" key is missing: the options dialog offers these; the
// window's stamp menu shows only what is stored.
QString DefaultStampEntry(int slot);

// The drawing colour; a text that is no colour gives the key's default, so that one bad key never
// stops the rest of a load.
TColor ReadDrawColor(const TIniFile& ini);

} // namespace FramorySettings
