#pragma once

#include "model/PaintCheckpoints.h"
#include "platform/Colors.h"
#include "platform/Font.h"
#include "platform/canvas/Canvas.h"
#include "platform/widgets/ColorDialog.h"
#include "tools/MouseTools.h"
#include "tools/ShiftState.h"
#include "tools/TextEntry.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_set>

class QAction;
class QLineEdit;
class QMenu;
class QPaintEvent;
class QScrollArea;
class TDrawStep;
class TEditList;
class TFontDialog;
class TOptionsDlg;
class TPaintBox;
class TTextStep;
class TWidthDlg;

// What the frame view asks of the window it sits in: the open file and its current frame, the mark
// of unsaved edits, the folder frame pictures go to, and the window's actions and commands.
class TFrameViewOwner {
public:
    virtual ~TFrameViewOwner() = default;
    virtual bool FileOpen() const = 0;
    // The current position's full frame as the page decoded it.
    virtual const QImage& CurrentFrame() = 0;
    // The steps of a position have changed.
    virtual void SetModified() = 0;
    virtual const QString& GetSavePath() const = 0;
    // A new action of the window: its handler runs as a command, and the actions are updated after.
    virtual QAction* NewAction(const QString& name, const QString& caption, const QString& hint,
                               std::function<void()> handler) = 0;
    virtual QAction* Action(const QString& name) const = 0;
    // Runs a handler so that no error leaves it: an error reaches the user in a message box.
    virtual void RunCommand(const std::function<void()>& command) = 0;
    virtual void UpdateActions() = 0;
};

// Framory's frame view: the current position's frame at the chosen zoom with its steps, and what
// annotates it. It owns the view widget, is the host of the shared mouse tools on it, keeps the text
// entry, the stamps and the drawing options (colour, width, font, highlighter), takes undo and redo
// of the position's steps, and exports the frame as a picture. Its commands are actions of the
// window, found by their names through the window's action look-up; the view itself is the window's
// child "FrameView".
//
// Its work is spread over files by theme: FrameView.cpp (creation, zoom, open and close, paint),
// FrameViewMouse.cpp (the tools' host, the mouse, the tool and stamp choice, the text entry),
// FrameViewSettings.cpp (the drawing options, undo and redo, stamps) and FrameViewExport.cpp (the
// frame picture saved, copied or saved in part).
class TFrameView : public QObject, private TToolHost {
    Q_OBJECT
public:
    // The view inside the scroll box of the window; the window hands it the position's edit list.
    TFrameView(TFrameViewOwner& owner, QWidget* window, QScrollArea* box, TEditList& edit,
               const QString& settingsFile, const QString& programFolder);
    ~TFrameView() override;

    // The view's commands, made once the window's own actions, menus and tool bar stand.
    void CreateComponents();
    // The drawing colour, width and text font from the settings file, and the stamps.
    void ReadSettings();
    // The update handlers of the view's actions.
    void UpdateAnnotationActions();

    // --- Test seams: each defaults to the real thing ---
    struct TAnnotationSeams {
        std::function<bool(TColorDialog&, QWidget*)> RunColorDialog;
        std::function<bool(TFontDialog&, QWidget*)> RunFontDialog;
        // Runs the prepared pen-width dialog; returns its modal result.
        std::function<int(TWidthDlg&)> RunWidthDialog;
        // The save dialog of frame pictures: the chosen file, or empty when cancelled.
        std::function<QString(const QString& folder)> RunSaveDialog;
        // Runs the options dialog; returns its modal result.
        std::function<int(TOptionsDlg&)> RunOptionsDialog;
    };
    TAnnotationSeams AnnotationSeams;

    // --- What the window asks ---
    // A mouse drag is under way (a step of the current position being built, or the selection of a
    // partial save): nothing may move the current position until it ends.
    bool Dragging() const { return FrameTools->Dragging(); }
    bool TextEntryOpen() const;
    // Ends a text entry in progress.
    void EndTextEntry() override;
    int GetZoomPercent() const { return ZoomPercent; }
    // The zoom a new file starts at; the view follows at the next ShowFrame.
    void ResetZoom() { ZoomPercent = 100; }
    // Shows the current frame at the zoom, the view sized to it.
    void ShowFrame(int zoom);
    // A file with this many positions is open: the view starts afresh on it with the freehand tool.
    void FileOpened(int count);
    // No file is open: the view takes the size given, without pop-up menu or tool pointer.
    void FileClosed(const QSize& size);
    // A new edit list: step failures are reported afresh.
    void ForgetReportedSteps() { ReportedSteps.clear(); }
    // Paints the view again.
    void Refresh();

    // --- State ---
    TColor GetDrawColor() const { return DrawColor; }
    int GetDrawWidth() const { return DrawWidth; }
    const TFont& GetTextFont() const { return TextFont; }
    int GetTool() const { return Tool; }
    bool GetSavePartial() const { return SavePartial; }
    bool GetHighlighter() const;
    const QString& GetStampFile() const { return StampFile; }
    int GetStampTransparent() const { return StampTransparent; }
    // Where the text entry's text stands, in view pixels.
    QRect EditBounds() const;
    // The view's pen: its width follows the zoom, its colour the drawing colour.
    const TPen& ViewPen() const { return ViewCanvasPen; }
    // The view's picture of a rectangle of the view (view pixels at the zoom): the frame and the done
    // steps, exactly what the view paints there.
    QImage RenderView(const QRect& area);
    // The current frame at full size with its done steps drawn at 100 %.
    QImage FramePicture();

    // --- The view's input, as its mouse and key events hand it on; in view pixels ---
    void PaintBox2MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void PaintBox2MouseMove(TShiftState shift, int x, int y);
    void PaintBox2MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // Esc leaves the selection mode of "Save partial".
    void FormKeyDown(int key);

    // Rebuilds the stamp items from the settings file.
    void LoadStamps();

private:
    // The tools' host: the view renders only what it shows; for a drag the visible part is rendered
    // once into a surface that the tools draw upon, and the view paints from it until the drag ends.
    // Steps go into the current position's list just after the step position.
    void BeginSurface();
    void EndSurface();
    bool SurfaceLive() const { return SurfaceCanvas != nullptr; }
    Canvas& ToolCanvas() override { return *SurfaceCanvas; }
    void ShowArea(const QRect& area) override;
    int ToolScale() const override { return ZoomPercent; }
    QPoint ToolOrigin() const override { return SurfaceOrigin; }
    void DrawStep(const TDrawStep& step, Canvas& canvas) override;
    TToolPen StepPen() const override { return {DrawColor, DrawWidth}; }
    TDrawStep* AddStep(std::unique_ptr<TDrawStep> step) override;
    void OpenTextEntry(TTextStep* step) override { OpenFrameTextEntry(step); }
    void StepDone(TDrawStep*) override { FrameStepDone(); }
    void UndoTextStep() override;
    void ClickAt(int x, int y) override;

    void RunCommand(const std::function<void()>& command) { Owner.RunCommand(command); }
    QAction* Action(const QString& name) const { return Owner.Action(name); }
    bool FileOpen() const { return Owner.FileOpen(); }
    void UpdateActions() { Owner.UpdateActions(); }

    void CreatePopupMenu1Items();
    void CreateAnnotationSettingsActions();
    void CreateFrameExportActions();
    void FramePaint(QPaintEvent* event);
    void PaintBox2Paint(QPaintEvent* event);
    void PaintSteps(Canvas& canvas, const QPoint& origin);
    void ReportStepFailure(std::exception_ptr error);
    void OpenFrameTextEntry(TTextStep* step);
    void FrameStepDone();
    void SelectionUp();
    void EndFrameDrag();
    void FocusAfterDialog();
    Canvas& TextCanvas();
    void SetDrawColor(TColor color);
    void UpdateColorIcon(TColor color);

    // Commands, named after what triggers them.
    void DrawToolExecute(QAction* action);
    void Images1Click(QAction* item);
    void UncheckTools();
    void UncheckStamps();
    void Edit3Change();
    void End1Click();
    void Cancel1Click();
    void Newline1Click();
    void Textstyle1Click();
    void ColorExecute();
    void PenWidthExecute();
    void HighlighterExecute();
    void UndoExecute();
    void RedoExecute();
    void Options1Click();
    void MenuItem2Click();
    void Copyscreenshot1Click();
    void Savepartial1Click();

    // --- Fields ---
    TFrameViewOwner& Owner;
    QWidget* Window;
    TEditList& Edit;
    QString SettingsFile;
    QString ProgramDir;

    // Components.
    TPaintBox* PaintBox2;
    // The view's pop-up menu, attached while a file is open.
    QMenu* PopupMenu1;
    QLineEdit* Edit3 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* Images1 = nullptr;
    QVector<QIcon> ImageList3;
    // Made once at start-up, after the main window, in this order.
    TWidthDlg* WidthDlg = nullptr;
    TOptionsDlg* OptionsDlg = nullptr;
    TColorDialog ColorDialog1;

    // Drawing options.
    TColor DrawColor = clBlack;
    int DrawWidth = 3;
    // Drawing tool, 0 freehand to 5 image stamp.
    int Tool = 0;
    TFont TextFont;
    int ZoomPercent = 100;
    TPen ViewCanvasPen;
    TBrushStyle ViewBrushStyle = TBrushStyle::bsSolid;
    TFont ViewFont;
    QString StampFile;
    int StampTransparent = 0;
    bool SavePartial = false;
    bool StampsLoaded = false;
    // True while the view renders: the mouse handlers wait.
    bool Busy = false;

    // The drag: the tools' own from the press to the release.
    std::unique_ptr<TMouseTools> FrameTools;
    QImage Surface;
    std::unique_ptr<Canvas> SurfaceCanvas;
    QPoint SurfaceOrigin;

    std::unique_ptr<TTextEntry> Entry;
    // A canvas for measuring the entry's text in the view's font (the text font at the zoom).
    QImage TextCanvasImage{1, 1, QImage::Format_RGB32};
    std::unique_ptr<Canvas> TextCanvasOwned;

    // Steps whose failure to draw has been reported: a step is reported once, not at every repaint.
    std::unordered_set<const TDrawStep*> ReportedSteps;
    // Pictures of the view's steps part-way up, so that undo, redo and a new step redraw only the
    // steps above the change. A few view-sized pictures at most.
    TPaintCheckpoints ViewCheckpoints{qint64(24) << 20};
};
