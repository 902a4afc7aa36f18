#pragma once

#include <cstdint>
#include <memory>

class QPainter;
class QRect;
class TStepTool;

// The drawing tools, by the number the windows keep as their current tool. The numbers are fixed: the
// tool actions' Tags are the number plus one, and so are the numbers of Framory's tool pointers in the
// program-wide cursor table and of its pointer resources "CURSOR1" to "CURSOR6". Never renumber them;
// a new tool takes the next number, just above DrawToolCount, and a row at the bottom of DrawTools.
// Layer shifting belongs to the tray program's drawing window alone.
enum TDrawTool : uint8_t {
    dtFreeHand = 0,
    dtLine = 1,
    dtRectangle = 2,
    dtEllipse = 3,
    dtText = 4,
    dtImageStamp = 5,
    dtLayerShifting = 6,
    DrawToolCount
};

// Everything the programs know of one tool, in one row: its command and pictures in the windows, and
// the class that carries out its drags.
struct TDrawToolRow {
    TDrawTool Tool;
    // The tool action's name, caption and shortcut; no action (null) for the image stamp, which is
    // chosen from a menu of pictures that each window builds and names itself.
    const char* Name;
    const char* Caption;
    const char* ShortCut;
    // The letter key that chooses the tool in the tray program's drawing window, whatever the modifier
    // keys; 0 for none. Only a tool with an action has one.
    char Key;
    // The images (ToolIcons indexes) of the tool's command while another tool is chosen and while it
    // is chosen; -1 for none.
    int Plain;
    int Chosen;
    // What those images show, on a pressed face in the chosen one; null for a tool without images.
    void (*Picture)(QPainter& p);
    // The sign beside the arrow's tip of the tool's pointer in Framory, pointer number tool + 1; null
    // for a tool without a pointer.
    void (*PointerSign)(QPainter& p, const QRect& inner);
    // A new object for one drag of the tool, which makes its step; null for a drag the window carries
    // out itself (layer shifting).
    std::unique_ptr<TStepTool> (*MakeStepTool)();
    // Only the tray program's drawing window offers the tool.
    bool DrawingWindowOnly;
};

// The rows in tool order: DrawTools[t].Tool == t.
extern const TDrawToolRow DrawTools[DrawToolCount];

// The highest pointer number of a tool: Framory's tool pointers are numbers 1 to this, a number
// whose tool has no pointer left empty.
int ToolPointerCount();
// The row of a tool number; null for a number that is no tool.
const TDrawToolRow* DrawToolRow(int tool);
// The row of the tool an image (ToolIcons index) belongs to, plain or chosen; null for another image.
const TDrawToolRow* DrawToolOfImage(int index);
// The row of the tool a plain key chooses; null for a key that chooses none.
const TDrawToolRow* DrawToolOfKey(int key);
