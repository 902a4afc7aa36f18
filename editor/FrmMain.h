#pragma once

#include "EditList.h"
#include "FrameView.h"
#include "PageGeometry.h"
#include "dialogs/FileOpenDialog.h"
#include "dialogs/FileSaveDialog.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolBar;
class TAVIFile;
class TDrawStep;
class TFrameDecodeThread;
class TFrmRemove;
class TPageFrameFiller;
class TPaintBox;
class TUpDown;

// Framory's main window: the edit list of one AVI file shown as a page of twelve thumbnails and, in
// its frame view (TFrameView), as one frame at a chosen zoom with its annotations; the window keeps
// the commands that open, close, save, edit the positions of, move through and play the list.
//
// The file is never changed while the user edits: the window keeps an edit list over its frames
// (TEditList) and decodes frames a page at a time into PageBitmaps, from which the frame view paints,
// and their thumbnails, from which the page paints.
// Every move between positions goes through GoToFrame; a move, a zoom, a frame edit or a save waits
// while the view has a drag under way, and ends a text entry first.
//
// Its widgets and handlers are its own: tests reach its commands through its actions (Action) and
// its widgets by their names. Its handlers are spread over files by theme: FrmMainCore.cpp (creation,
// destruction, settings, components, help), FrmMainOpenClose.cpp (open, close and the save
// question), FrmMainPages.cpp (the page load and the thumbnails), FrmMainNavigation.cpp (moves, zoom
// and playback), FrmMainSave.cpp (the save road) and FrmMainFrameEdits.cpp (the frame edits).
class TFrmMain : public QMainWindow, private TFrameViewOwner {
    Q_OBJECT
public:
    static constexpr int HelpContextId = 3100;
    static constexpr int PageSize = PageGeometry::Cells;

    // The window on the program's settings file, opening the first argument of the program's command
    // line when it names a file.
    explicit TFrmMain(QWidget* parent = nullptr);
    // The same on a settings file, a program folder and arguments of the caller's choosing.
    TFrmMain(const QString& settingsFile, const QString& programFolder, const QStringList& arguments,
             QWidget* parent = nullptr);
    ~TFrmMain() override;

    // --- Test seams: each defaults to the real thing ---
    struct TSeams {
        // A text question: caption, prompt and the value shown in; the answer out; true on OK.
        std::function<bool(const QString& caption, const QString& prompt, QString& value)> InputQuery;
        // Opens the reader on the file a save has just put in place; raises as the reader's Open does.
        std::function<void(TAVIFile& reader, const QString& path)> OpenSaved;
        // Runs the remove-frames dialog once it is set up; returns its modal result.
        std::function<int(TFrmRemove&)> RunRemoveDialog;
    };
    TSeams Seams;

    // The dialog of the open command; its file name is the open file's, empty while none is open.
    TFileOpenDialog OpenDialog;
    // The dialog of Save As.
    TFileSaveDialog SaveAsDialog;
    // The manual that "&Contents" opens.
    const QString& GetHelpFile() const { return HelpFile; }

    // --- State, as the handlers keep it ---
    const TEditList& Edits() const { return Edit; }
    // The edit list for the commands that change it (frame edits, drawing).
    TEditList& Edits() { return Edit; }
    bool FileOpen() const override { return !OpenDialog.FileName.isEmpty(); }
    const QString& GetFileName() const { return FileName; }
    int GetPageFirst() const { return PageFirst; }
    int GetPageSlot() const { return PageSlot; }
    bool GetModified() const { return Modified; }
    const QString& GetSavePath() const override { return SavePath; }
    bool Playing() const { return TimerEnabled; }
    // Frames are being decoded ahead of playback on a thread of the window's.
    bool DecodingAhead() const { return AheadDecoder != nullptr; }
    // True from the start of a save to its end: only painting runs meanwhile.
    bool Saving() const { return SaveInProgress; }
    // The full frame of a page cell; one still being decoded is waited for.
    const QImage& PageBitmap(int cell);
    // The window's actions ("FileOpen1", "NextFrame", "DeleteFrame", the view's "Undo", "Color", ...)
    // by their names, or nullptr.
    QAction* Action(const QString& name) const override;

    // --- What the window does, as its commands and its input reach it ---
    // Opens the file named by OpenDialog.FileName, the previous one passing through the save
    // question first.
    void FileOpen1Accept();
    void LoadPage(int first);
    void GoToFrame(int index);
    // A click on the thumbnails, in the thumbnails' pixels.
    void PaintBox1MouseDown(int x, int y);
    // Writes the edit list, annotations drawn in, to path and starts afresh on it there. False when
    // the file was not saved (the user has been told why): the caller then acts as on Cancel.
    bool SaveAvi(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    void FormDestroy();
    void CreateComponents();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanels();
    QAction* NewAction(const QString& name, const QString& caption, const QString& hint,
                       std::function<void()> handler) override;
    // Runs a handler so that no error leaves it: an error reaches the user in a message box.
    void RunCommand(const std::function<void()>& command) override;
    void ReadSettings();
    void WriteSettings();
    // What the frame view asks of the window besides the state above.
    const QImage& CurrentFrame() override { return PageBitmap(PageSlot); }
    void SetModified() override { Modified = true; }

    // Commands, named after what triggers them.
    void FileOpen1Execute();
    void Close1Click();
    // The save question as the window is about to close: false keeps it open.
    bool FormCloseQuery();
    void Contents1Click();
    void About1Click();
    void HighlightThumb(int cell, bool on);
    // Shows the current frame in the frame view at the zoom box's zoom.
    void ComboBox1Change();
    void ThumbnailsExecute();
    void Edit4Change();
    void UpDown4ChangingEx(int newValue);
    void SelectFrameExecute();
    void FirstFrameExecute();
    void PrevPageExecute();
    void PreviousFrameExecute();
    void NextFrameExecute();
    void NextPageExecute();
    void LastFrameExecute();
    void ZoomInExecute();
    void ZoomOutExecute();
    void PlayExecute();
    void StopPlayExecute();
    void Timer1Timer();
    // The update handlers of every action.
    void UpdateActions() override;

    // Open and close.
    // Asks "AVI file was modified. Save?" when there are edits: false for Cancel; Yes saves first.
    bool AskSaveChanges();
    // Opens the reader again on the file open before a refused one, or leaves it closed.
    void ReopenPrevious();
    void SetFileActionsEnabled(bool enabled);
    // Drops the frames decoded ahead of the page, ends the thread that decodes them and closes the
    // page's second reader: their indices belong to the file open now, so whatever opens another
    // file (the save road's reopening too) calls this first.
    void ForgetDecodedFrames();

    // Views.
    void PaintBox1Paint(QPaintEvent* event);
    QRect ThumbCellRect(int cell) const;
    // During playback the page that comes next is decoded on a thread of its own while this page
    // plays, so that the page change finds its frames ready instead of decoding twelve within one
    // frame time.
    void DecodeAhead();
    // Takes the frames the thread has finished, keeping those of the page first starts.
    void TakeDecodedFrames(int first, bool waitForPage);
    std::vector<int32_t> PageFrames(int first) const;
    // Ends the thread that decodes ahead of playback; its frames go with it.
    void EndDecodingAhead();
    // Decodes the frames of these cells of the page at first: their thumbnails at once, the full
    // frames of cell 0 and of the cell shown at once too, the others' as they are taken.
    void DecodeCells(int first, const std::vector<int>& cells, int shown);
    QImage Thumbnail(const QImage* frame) const;
    // Puts the cell's full frame into its page bitmap once it is decoded, waiting for it.
    void TakePageFrame(int cell);
    void TakePageFrames();
    // Stops the decoding of the page's full frames; those not taken are dropped.
    void DropPageFill();
    static constexpr int MinPagePatienceMs = 5;
    void SetZoomIndex(int index);
    void SetFrameNumber(int number);

    // --- Save road and frame edits (FrmMainSave.cpp, FrmMainFrameEdits.cpp) ---
    void CreateSaveAndEditActions();
    void CreateFrameEditActions();
    void UpdateSaveAndEditActions();
    void FileSave1Execute();
    void FileSaveAs1Execute();
    // After the save-as dialog: the overwrite question, then the save.
    void FileSaveAs1Accept();
    void ShowSaveProgress(bool on);
    // Finds the stamps of the steps a save draws whose picture cannot be drawn; with some, asks
    // whether to save without them. False to stop the save.
    bool AskSaveWithoutBrokenStamps(std::unordered_set<const TDrawStep*>& broken);
    // What stands in the way of saving over target because the open file changed, or empty.
    QString SourceChangeText(const QString& target) const;
    // The reader opened on a saved file, the edit list afresh over it, the same position current.
    void StartAfreshOn(const QString& path);
    // Whether a frame edit may run now: a file with positions, no drag, no save; ends a text entry.
    bool ReadyForFrameEdit();
    // The page reloaded at the same first position, index current, the counts shown, Modified.
    void FinishFrameEdit(int index);
    void DeleteFrameExecute();
    void InsertFrameExecute();
    void Duplicateframe1Click();
    void InsertCopies(int k);
    void Removeframes1Click();

    // --- Fields ---
    QString SettingsFile;
    QString ProgramDir;
    QString HelpFile;

    // Components.
    QToolBar* ToolBar1;
    QWidget* Panel1;
    QWidget* Panel2;
    QWidget* Panel3;
    QSplitter* Splitter1;
    QScrollArea* ScrollBox1;
    QScrollArea* ScrollBox2;
    TPaintBox* PaintBox1;
    QLabel* Label16;
    QLineEdit* Edit4;
    TUpDown* UpDown4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QComboBox* ComboBox1;
    QLabel* Label4;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;
    // The pop-up menu of the thumbnails, attached while a file is open.
    QMenu* PopupMenu3;
    QMenu* FileMenu;
    QMenu* EditMenu;
    QMenu* ViewMenu;
    QMenu* HelpMenu;

    TEditList Edit;
    int PageFirst = 0;
    int ThumbWidth = 120;
    int ThumbHeight = 100;
    std::array<QImage, PageSize> PageBitmaps;
    // The page's thumbnails, scaled once as the page is loaded.
    std::array<QImage, PageSize> PageThumbs;
    // Frames of the file decoded ahead of the next page, by frame index (-1: a free buffer).
    struct TAheadFrame {
        int32_t Frame = -1;
        QImage Bitmap;
    };
    std::vector<TAheadFrame> AheadFrames;
    std::unique_ptr<TFrameDecodeThread> AheadDecoder;
    // The second reader of a page load, kept between loads so that it goes on where it stood.
    std::unique_ptr<TAVIFile> PageReader;
    // Decodes the full frames of the page through PageReader; for each cell, the frame of its list
    // still to be taken, none when the page bitmap is the cell's frame.
    std::unique_ptr<TPageFrameFiller> PageFill;
    std::array<std::optional<std::size_t>, PageSize> PageFillIndex{};
    std::unique_ptr<TAVIFile> AviFile;
    int PageSlot = 0;
    bool Modified = false;
    QString FileName;
    bool SyncingFrameEdit = false;
    QString SavePath;

    // Playback: the timer runs only with an interval above 0 (a zero one would spin), but the
    // window plays all the same, as it shows Stop.
    bool TimerEnabled = false;
    // Ticks counted from the start of playback, so that a late tick shows the position due now.
    QElapsedTimer PlayClock;
    qint64 PlayTicks = 0;
    // Milliseconds per position while playing, 0 while not: the timer's own interval is shortened
    // for one period after a late tick, so that the next tick is back on the play clock.
    int PlayInterval = 0;
    bool Destroying = false;

    bool SaveInProgress = false;
    bool FrameEditInProgress = false;

    // The frame view and its annotation; it goes before the edit list it works on is destroyed.
    std::unique_ptr<TFrameView> View;
};
