// The drawing window's side of the shared text entry, its image stamps, the clearing of the tool
// ticks and the highlighter switch.
#include "Draw.h"

#include "model/TextStep.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "tools/ToolChoice.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

bool TDrawFrm::TextEntryOpen() const {
    return Entry->IsOpen();
}

void TDrawFrm::PlaceEdit1() {
    Entry->Place(*WindowCanvas);
}

// Opens the editor at the step's start point on the window canvas and swaps in the text popup
// menu. The step then takes the canvas font and the drag layer's transparent-font setting.
void TDrawFrm::OpenTextEntry(TTextStep* step) {
    Canvas& canvas = *WindowCanvas;
    Entry->Open(step, QPoint(step->StartX, step->StartY), canvas);
    TShortCutDispatcher::SetPopupMenu(this, PopupMenu2);
    step->Font = canvas.Font;
    step->Transparent = LayerSettings[DragLayer].TransparentFont;
}

void TDrawFrm::Edit1Change() {
    Entry->TextChanged(*WindowCanvas);
}

// Does nothing when no entry is open, so each command can call it first without checking.
void TDrawFrm::EndTextEntry() {
    if (!TextEntryOpen()) return;
    setFocus(Qt::OtherFocusReason);
    Entry->Close();
    TShortCutDispatcher::SetPopupMenu(this, PopupMenu1);
    Invalidate();
}

void TDrawFrm::End1Click() {
    EndTextEntry();
}

void TDrawFrm::Cancel1Click() {
    Entry->Cancel(*this);
}

void TDrawFrm::Newline1Click() {
    Entry->NewLine(*this);
}

void TDrawFrm::UndoTextStep() {
    UndoExecute();
    Invalidate();
}

// A whole left click, press then release at one point, so any drag it starts also ends at that
// point.
void TDrawFrm::ClickAt(int x, int y) {
    FormMouseDown(mbLeft, ssLeft, x, y);
    FormMouseUp(mbLeft, ssLeft, x, y);
}

// --- Stamps and tools ---

void TDrawFrm::StampClick(QAction* item) {
    EndTextEntry();
    const ToolChoice::TStamp stamp =
        ToolChoice::ChooseStamp(Images1, item, Tool == dtImageStamp, [this] { UncheckTools(); });
    StampFile = stamp.File;
    StampTransparent = stamp.Transparent;
    SetTool(dtImageStamp);
}

void TDrawFrm::UncheckStamps() {
    ToolChoice::UncheckStamps(Images1);
}

void TDrawFrm::UncheckTools() {
    ToolChoice::UncheckTools([this](const QString& name) { return Action(name); }, Images1, ImageList1);
    // The layer-shifting tick is cleared here as well, next to the tools and stamps that
    // ToolChoice clears.
    Action(QStringLiteral("LayerShifting"))->setChecked(false);
}

// Reads the Highlighter tick; only the pen mode of the window canvas changes.
void TDrawFrm::ChangeMode1Click() {
    const bool highlight = Action(QStringLiteral("Highlighter"))->isChecked();
    // The highlighter combines the pen colour with what lies below by a bitwise AND.
    WindowCanvas->Pen.Mode = highlight ? pmMask : pmCopy;
}
