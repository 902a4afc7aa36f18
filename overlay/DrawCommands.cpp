// The drawing window's commands: colour, pen width and font of a layer, the colour swatch, the choice
// of tool, the plain keys, options, the close command, the reaction to losing the focus, and help.
#include "Draw.h"

#include "MessageDlgWithCheck.h"
#include "dialogs/PenWidth.h"
#include "model/TextForms.h"
#include "model/TextStep.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/widgets/ComponentTag.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/Help.h"
#include "platform/widgets/MessageDlg.h"
#include "platform/widgets/ModalDialog.h"
#include "platform/widgets/UpDownEdit.h"
#include "platform/x11/ShortCut.h"
#include "settings/TavelinSettings.h"
#include "tools/DrawTool.h"
#include "tools/ToolChoice.h"
#include "tools/ToolIcons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

using namespace TavelinSettings;

namespace {

// The font dialog's size range; a size outside it is corrected with a message.
constexpr int MinFontSize = 4;
constexpr int MaxFontSize = 100;

} // namespace

// After a dialog closes, the keyboard goes back to the text-entry edit when one is open, so typing
// continues there; otherwise it goes to the window, so the plain keys handled in FormKeyDown work
// again.
void TDrawFrm::RestoreFocus() {
    if (TextEntryOpen())
        Edit1->setFocus();
    else
        setFocus();
}

void TDrawFrm::ColorExecute() {
    // The layer's pen stays as it was while a drag draws with it.
    if (Drawing()) return;
    // The dialog opens on the current layer's stored colour rather than on whatever the canvas pen
    // holds.
    ColorDialog1.Color = LayerSettings[CurrLayer].Color;
    // A RunColorDialog hook in Seams, when set, replaces the real dialog; either way only an
    // accepted choice changes anything.
    const bool ok =
        Seams.RunColorDialog ? Seams.RunColorDialog(ColorDialog1, this) : ColorDialog1.Execute(this);
    if (ok) {
        // The colour is kept per layer, in LayerSettings through SetLayerColor (which also retints
        // the pen and swatch when the layer is current) and in the settings file under that
        // layer's DrawColor key.
        SetLayerColor(CurrLayer, ColorDialog1.Color);
        WriteSetting(Keys::DrawColor.At(CurrLayer).Name, ColorToText(ColorDialog1.Color));
    }
    // Runs on cancel too, since the dialog took the focus either way.
    RestoreFocus();
}

void TDrawFrm::PenWidthExecute() {
    if (Drawing()) return;
    // A width dialog the window already holds is reused; otherwise one is made here and freed by
    // own when the method returns.
    std::unique_ptr<TWidthDlg> own;
    TWidthDlg* dialog = WidthDlg;
    if (!dialog) {
        own = std::make_unique<TWidthDlg>(this);
        dialog = own.get();
    }
    // Both the edit text and the up-down position are loaded, but the result is read back from the
    // position alone.
    dialog->Edit1->setText(QString::number(LayerSettings[CurrLayer].Width));
    dialog->UpDown1->SetPosition(LayerSettings[CurrLayer].Width);
    const int result = Seams.RunWidthDialog ? Seams.RunWidthDialog(*dialog) : ExecModalOver(dialog, this);
    // Any result other than mrOk, such as a cancel, leaves the width and the settings file
    // unchanged.
    if (result == mrOk) {
        const int width = dialog->UpDown1->Position();
        SetLayerWidth(CurrLayer, width);
        TIniFile ini(SettingsFile);
        Keys::DrawWidth.At(CurrLayer).Write(ini, Section, width);
    }
    RestoreFocus();
}

void TDrawFrm::Textstyle1Click() {
    if (Drawing()) return;
    TFontDialog dialog;
    dialog.MinFontSize = MinFontSize;
    dialog.MaxFontSize = MaxFontSize;
    // The dialog starts from the canvas font, which SetCurrLayer keeps equal to the current
    // layer's font.
    dialog.Font = WindowCanvas->Font;
    const bool ok = Seams.RunFontDialog ? Seams.RunFontDialog(dialog, this) : dialog.Execute(this);
    if (ok) {
        TFont font = dialog.Font;
        // A size below the range is raised to the minimum and one above it lowered to the maximum,
        // each with an error box; for example, a chosen 150 becomes 100.
        if (font.Size < dialog.MinFontSize) {
            MessageDlg(QStringLiteral("Font size less than minimum.\r\nUsing 4 as font size"), mtError, mbOK,
                       this);
            font.Size = dialog.MinFontSize;
        }
        if (font.Size > dialog.MaxFontSize) {
            MessageDlg(QStringLiteral("Font size greater than maximum.\r\nUsing 100 as font size"), mtError,
                       mbOK, this);
            font.Size = dialog.MaxFontSize;
        }
        // The canvas takes the font first so the text entry can follow it; then the layer keeps it
        // and the settings file records it.
        WindowCanvas->Font = font;
        Entry->FollowFont(*WindowCanvas);
        LayerSettings[CurrLayer].Font = font;
        WriteSetting(Keys::Font.At(CurrLayer).Name, FontToText(font));
    }
    // Runs even after a cancel: a text step being typed takes the canvas font, which is unchanged
    // when nothing was accepted, and the focus returns to the edit.
    if (TextEntryOpen() && Entry->Step()) {
        Entry->Step()->Font = WindowCanvas->Font;
        Edit1->setFocus();
    } else {
        setFocus();
    }
}

void TDrawFrm::UpdateColorIcon(TColor color) {
    // The swatch picture in the image list is replaced and then set again on the Color action,
    // whose icon was copied from the list when the action was made.
    ImageList1[ToolIcons::ColorSwatch] = ToolIcons::ColorSwatchIcon(color);
    if (QAction* action = Action(QStringLiteral("Color")))
        action->setIcon(ImageList1[ToolIcons::ColorSwatch]);
}

void TDrawFrm::DrawToolExecute(QAction* action) {
    // A partial selection and any open text entry are ended before the checks below, so even a
    // refused or repeated tool choice ends them.
    EndPartialSelection(true, true);
    EndTextEntry();
    if (Drawing() || !action) return;
    // Action tags hold the tool number plus one, as set in CreateActions, because NewAction stores
    // no zero tag.
    const int tool = Tag(action) - 1;
    // Choosing the current tool again changes nothing, so its tick and chosen icon stay.
    if (tool == Tool) return;
    UncheckTools();
    action->setChecked(true);
    // The chosen action shows its chosen-state picture; a negative index from ToolChoice leaves it
    // without an icon.
    const int image = ToolChoice::ChosenImage(action->objectName());
    action->setIcon(image >= 0 ? ImageList1[image] : QIcon());
    SetTool(tool);
}

void TDrawFrm::SetTool(int tool) {
    Tool = tool;
}

void TDrawFrm::Config1Click() {
    // A reload would change the pen of a running drag.
    if (Drawing()) return;
    // ShowOptions takes the layer as a zero-based index; afterwards the settings are reloaded and
    // the current layer applied again, so its pen, font and cursor follow any change.
    if (ShowOptions) ShowOptions(CurrLayer - 1, this);
    LoadSettings();
    SetCurrLayer(CurrLayer);
}

void TDrawFrm::Close1Click() {
    // A pending partial save or copy is ended instead of closing, and the window stays open.
    if (SavePartial) {
        EndPartialSelection(true, false);
        return;
    }
    if (CopyPartial) {
        EndPartialSelection(false, true);
        return;
    }
    if (Drawing()) {
        // A drag of the Window kind is left running and the close is ignored.
        if (Tools.Kind() == TDragKind::Window) return;
        // The step being drawn is finished where the pointer is, then undone: redo brings it back.
        const QPoint at = Seams.CursorPos ? Seams.CursorPos() : QPoint(Tools.LastX(), Tools.LastY());
        // The release is simulated at the pointer, or at the drag's last point when no CursorPos
        // hook is set.
        FormMouseUp(mbLeft, 0, at.x(), at.y());
        UndoExecute();
        return;
    }
    // Closes at once when confirmation is turned off or nothing has changed.
    if (!ConfExit || !Modified) {
        close();
        return;
    }
    bool dontAskAgain = false;
    const int answer = MessageDlgWithCheck(
        QStringLiteral("If you close now, all changes will be lost. Confirm closing?"), mtConfirmation,
        mbYesNo, dontAskAgain, QStringLiteral("Don't show this dialog again"), QStringLiteral("Confirm exit"),
        this);
    // Ticking the box turns the question off whatever the answer, and the setting is written even
    // after the close call.
    if (dontAskAgain) ConfExit = false;
    if (answer == mrYes) close();
    if (dontAskAgain) {
        TIniFile ini(SettingsFile);
        Keys::ConfExit.Write(ini, Section, false);
    }
}

void TDrawFrm::FormKeyDown(uint8_t key, TShiftState shift) {
    // While text is typed, every key belongs to the edit.
    if (TextEntryOpen()) return;
    switch (key) {
    case VKey::Esc:
        if (SavePartial)
            EndPartialSelection(true, false);
        else if (CopyPartial)
            EndPartialSelection(false, true);
        else
            Close1Click();
        return;
    // H flips the highlighter action's tick by hand, then runs the mode change, which reads it.
    case 'H': {
        if (Drawing()) return;
        QAction* highlighter = Action(QStringLiteral("Highlighter"));
        highlighter->setChecked(!highlighter->isChecked());
        ChangeMode1Click();
        return;
    }
    case 'Z':
        UndoExecute();
        return;
    default:
        break;
    }
    // Other keys are looked up as tool keys; after that, digits 1 to 5 pick the current layer, for
    // example '3' - '0' = 3 selects the ALayer3 action.
    if (const TDrawToolRow* tool = DrawToolOfKey(key)) {
        DrawToolExecute(Action(QString::fromLatin1(tool->Name)));
        return;
    }
    if (key >= '1' && key <= '5') CurrLayerClick(ALayerAction(key - '0'));
    (void)shift;
}

void TDrawFrm::keyPressEvent(QKeyEvent* event) {
    // Each step runs through RunCommand, so an exception clears Busy; the actions are refreshed
    // after the key so that Undo and Redo enablement follows it.
    const uint8_t key = KeyFromKeyEvent(*event);
    const TShiftState shift = ShiftStateOf(event->modifiers(), QGuiApplication::mouseButtons());
    RunCommand([&] { FormKeyDown(key, shift); });
    RunCommand([this] { UpdateActions(); });
}

void TDrawFrm::ApplicationEvents1Deactivate() {
    // Losing the focus mid-drag goes through the close command, which finishes and undoes the step
    // being drawn, or ignores a window drag.
    if (Drawing()) Close1Click();
}

void TDrawFrm::contextMenuEvent(QContextMenuEvent* event) {
    // A menu would take the mouse from a running drag, and its release with it.
    if (Drawing()) return;
    RunCommand([this] { UpdateActions(); });
    // While an edit is open, the text-entry menu replaces the main one.
    QMenu* menu = TextEntryOpen() ? PopupMenu2 : PopupMenu1;
    menu->popup(event->globalPos());
}

void TDrawFrm::Help1Click() {
    ShowHelp(HelpFile, HelpContextId, this);
}
