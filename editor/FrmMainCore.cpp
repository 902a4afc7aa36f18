// The main window's creation and destruction, its components, the settings it keeps, and help.
#include "FrmMain.h"

#include "FrameDecodeThread.h"
#include "PageFrameFiller.h"
#include "PageGeometry.h"
#include "PaintBox.h"
#include "ToolBarIcons.h"
#include "ToolCursors.h"
#include "avi/AviReader.h"
#include "cursors/CursorTable.h"
#include "dialogs/About.h"
#include "dialogs/InputQuery.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/widgets/Help.h"
#include "platform/widgets/MessageDlg.h"
#include "platform/widgets/ModalDialog.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "platform/widgets/UpDownEdit.h"
#include "platform/x11/Screen.h"
#include "settings/FramorySettings.h"
#include "settings/IniFileName.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString WindowCaption = QStringLiteral("Tavelin 3 AVI Editor");

} // namespace

// Delegates to the full constructor with the global settings file name and the program folder.
// mid(1) drops the program's own path, so a start with no arguments passes an empty list and opens
// nothing.
TFrmMain::TFrmMain(QWidget* parent)
    : TFrmMain(IniFileName, ProgramFolder(), QApplication::arguments().mid(1), parent) {}

TFrmMain::TFrmMain(const QString& settingsFile, const QString& programFolder, const QStringList& arguments,
                   QWidget* parent)
    : QMainWindow(parent), SettingsFile(settingsFile), ProgramDir(programFolder),
      AviFile(std::make_unique<TAVIFile>()) {
    // Tests find the window and its widgets by object name, so every component made below gets one
    // as well.
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(WindowCaption);
    resize(800, 600);
    // The editor's pages are part of the manual both programs share.
    HelpFile = ProgramDir + QStringLiteral("Tavelin.html");
    // F1 anywhere in the window opens the manual at the editor's pages.
    SetHelpContext(this, HelpContextId);
    // The default text question is the shared InputQuery dialog with the window as its parent; a
    // test replaces it to answer without a dialog.
    Seams.InputQuery = [this](const QString& caption, const QString& prompt, QString& value) {
        return ::InputQuery(this, caption, prompt, value);
    };
    OpenDialog.Title = QStringLiteral("Open");
    OpenDialog.Filter = QStringLiteral("Avi files (*.avi);;All files (*.*)");
    OpenDialog.DefaultExt = QStringLiteral("AVI");
    // The components must come first. FormCreate's ReadSettings sizes Panel2 and Splitter1 and
    // reads the view's settings through View, and opening a command-line file fills widgets that
    // must already exist.
    CreateComponents();
    FormCreate(arguments);
    KeepActiveAfterDialogs(this);
}

// Destroying is set and the timer stopped before anything is torn down, so no playback tick runs
// on a half-destroyed window. The decode-ahead thread and page reader go first, and FormDestroy
// then runs guarded so that an error there is reported instead of leaving the destructor.
TFrmMain::~TFrmMain() {
    Destroying = true;
    Timer1->stop();
    ForgetDecodedFrames();
    RunCommand([this] { FormDestroy(); });
}

// RunGuarded catches whatever the command raises and shows it in a message box parented to this
// window, so no handler's error reaches Qt's event loop.
void TFrmMain::RunCommand(const std::function<void()>& command) {
    RunGuarded(command, this);
}

void TFrmMain::FormCreate(const QStringList& arguments) {
    // These repeat the member defaults, so every creation starts from the same thumbnail size.
    ThumbWidth = 120;
    ThumbHeight = 100;
    // The drawing tools' pointers; the tool number + 1 is the entry.
    for (int n = 1; n <= ToolCursorCount; ++n)
        TCursorTable::Screen().Set(n, LoadEditorCursorResource(QStringLiteral("Cursor%1").arg(n)));
    Edit.StepPos = -1;
    // Settings are read before a command-line file opens, so the file opens into the restored
    // window size and zoom.
    ReadSettings();
    // A file named on the command line opens as if chosen; a missing one is passed over in silence.
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).isFile()) {
        // The name is made absolute against the current directory, e.g. "clip.avi" started in
        // /home/x/films becomes /home/x/films/clip.avi. Setting OpenDialog.FileName is also what
        // makes FileOpen() report a file as open.
        OpenDialog.FileName = QFileInfo(arguments.first()).absoluteFilePath();
        // Guarded so a file that fails to open is reported while the window is still created and
        // shown.
        RunCommand([this] { FileOpen1Accept(); });
    }
    // Runs once the open has been tried, so the commands' enabled states match whether a file is
    // now open.
    UpdateActions();
}

void TFrmMain::ReadSettings() {
    using namespace FramorySettings;
    // The frame view reads its own part of the settings first; the window's keys follow.
    View->ReadSettings();
    const TIniFile ini(SettingsFile);
    const QSize screen = ScreenSize();
    const int width = Keys::Width.Read(ini, Section);
    const int height = Keys::Height.Read(ini, Section);
    resize(width, height);
    // Top and Left default to centring the window on the screen, so their defaults depend on the
    // size just read. For example, on a 1920x1080 screen with an 800x600 window, top is
    // (1080-600)/2 = 240 and left is (1920-800)/2 = 560.
    int top = ini.ReadInteger(Section, Keys::Top.Name, (screen.height() - height) / 2);
    int left = ini.ReadInteger(Section, Keys::Left.Name, (screen.width() - width) / 2);
    SavePath = ini.ReadString(Section, Keys::SavePath.Name, GetMyPicturesFolder());
    // A window larger than the screen yields a negative centre, e.g. height 600 on a 500-high
    // screen gives -50; clamping to 0 keeps the title bar reachable.
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    // Placement is kept relative to the primary monitor, wherever it lies on the desktop.
    move(ScreenRect().topLeft() + QPoint(left, top));
    Panel2->resize(Keys::PanelWidth.Read(ini, Section), Panel2->height());
    // The frame view's side gets what remains of the window width, never less than 0. With width
    // 800 and panel width 400 the sizes are {400, 400}.
    Splitter1->setSizes({Panel2->width(), qMax(0, width - Panel2->width())});
    // Maximising comes last, after the normal geometry is set, so un-maximising returns to the
    // restored size and place.
    if (Keys::Maximized.Read(ini, Section)) setWindowState(Qt::WindowMaximized);
}

void TFrmMain::WriteSettings() {
    using namespace FramorySettings;
    TIniFile ini(SettingsFile);
    // A file that could not be read was reported at start and is left as it is: every write to it
    // would be refused with the same message once more.
    if (!ini.ReadError().isEmpty()) return;
    // The restored placement, also when the window is maximised: the next start restores it.
    const QRect normal = (isMaximized() || isFullScreen() ? normalGeometry() : QRect(pos(), size()))
                             .translated(-ScreenRect().topLeft());
    Keys::Width.Write(ini, Section, normal.width());
    Keys::Height.Write(ini, Section, normal.height());
    Keys::Top.Write(ini, Section, normal.top());
    Keys::Left.Write(ini, Section, normal.left());
    Keys::PanelWidth.Write(ini, Section, Panel2->width());
    Keys::Maximized.Write(ini, Section, isMaximized());
    Keys::SavePath.Write(ini, Section, SavePath);
}

void TFrmMain::FormDestroy() {
    // Any text being typed into the view is ended before the settings are written and the edit
    // list it works on is cleared.
    View->EndTextEntry();
    WriteSettings();
    Edit.Clear();
    AviFile->Close();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // canClose starts true. If FormCloseQuery raises, the assignment never happens, the error is
    // reported and the window still closes.
    bool canClose = true;
    RunCommand([&] { canClose = FormCloseQuery(); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

// --- Components ---

QAction* TFrmMain::NewAction(const QString& name, const QString& caption, const QString& hint,
                             std::function<void()> handler) {
    // Parented to the window so that Action finds it among the window's direct children. addAction
    // makes its shortcut work anywhere in the window, even when the action is in no menu or tool
    // bar.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // A hint is "short|long": the tooltip shows the short part, the status bar the long one.
    const int bar = hint.indexOf('|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    addAction(action);
    // The update runs in a guarded call of its own, so buttons and menus are refreshed even when
    // the handler raised.
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        RunCommand(handler);
        RunCommand([this] { UpdateActions(); });
    });
    return action;
}

QAction* TFrmMain::Action(const QString& name) const {
    // Only the window's direct children are searched. An action is found when its parent is the
    // window, as NewAction makes it; any other name gives nullptr.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TFrmMain::CreateComponents() {
    // Actions are made before the menus and tool bar that look them up by name. Panels come before
    // View->CreateComponents because CreatePanels is where View is made.
    CreateActions();
    CreatePanels();
    CreateMenus();
    CreateToolBar();
    CreateSaveAndEditActions();
    View->CreateComponents();
    // The drawing options, set apart from the frame edits that stand before them.
    if (!EditMenu->isEmpty() && !EditMenu->actions().last()->isSeparator()) EditMenu->addSeparator();
    EditMenu->addAction(Action(QStringLiteral("Drawingoptions1")));
    // The Edit menu was hidden when made and is shown now that it holds at least the drawing
    // options.
    EditMenu->menuAction()->setVisible(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A precise timer keeps each tick close to its due time; 100 ms is only the interval until
    // playback sets its own.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(100);
    // Each step moves the position, so the tool bar's buttons follow it as after any command.
    connect(Timer1, &QTimer::timeout, this, [this] {
        RunCommand([this] { Timer1Timer(); });
        RunCommand([this] { UpdateActions(); });
    });
    // Updating just before a shortcut is dispatched to this window means the shortcut meets the
    // commands' enabled state of that moment, not the one left by the last command.
    connect(&TShortCutDispatcher::Instance(), &TShortCutDispatcher::BeforeDispatch, this,
            [this](QWidget* window) {
                if (window == this) RunCommand([this] { UpdateActions(); });
            });
}

void TFrmMain::CreateActions() {
    struct TActionInfo {
        const char* Name;
        const char* Caption;
        const char* Hint;
        const char* ShortCut;
        void (TFrmMain::*Handler)();
        ToolBarIcons::TIcon Icon;
    };
    const TActionInfo actions[] = {
        {"FileOpen1", "&Open...", "Open|Opens an existing file", "Ctrl+O", &TFrmMain::FileOpen1Execute,
         ToolBarIcons::Open},
        {"FileExit1", "E&xit", "Exit|Quits the application", "", nullptr, ToolBarIcons::Exit},
        {"FirstFrame", "First frame", "First frame|Go to first frame", "Ctrl+PgUp",
         &TFrmMain::FirstFrameExecute, ToolBarIcons::FirstFrame},
        {"PrevPage", "Prev Page", "Previous Page", "PgUp", &TFrmMain::PrevPageExecute,
         ToolBarIcons::PrevPage},
        {"PreviousFrame", "Previous frame", "Previous frame|Go to previous frame", "Up",
         &TFrmMain::PreviousFrameExecute, ToolBarIcons::PreviousFrame},
        {"NextFrame", "Next frame", "Next frame|Go to next frame", "Down", &TFrmMain::NextFrameExecute,
         ToolBarIcons::NextFrame},
        {"NextPage", "Next Page", "Next Page", "PgDn", &TFrmMain::NextPageExecute, ToolBarIcons::NextPage},
        {"LastFrame", "Last frame", "Last frame|Go to last frame", "Ctrl+PgDn", &TFrmMain::LastFrameExecute,
         ToolBarIcons::LastFrame},
        {"ZoomIn", "Zoom in", "Zoom in|Zoom into image", "", &TFrmMain::ZoomInExecute, ToolBarIcons::ZoomIn},
        {"ZoomOut", "Zoom out", "Zoom out|Zoom out of image", "", &TFrmMain::ZoomOutExecute,
         ToolBarIcons::ZoomOut},
        {"Play", "Play", "Play animation|Play animation", "", &TFrmMain::PlayExecute, ToolBarIcons::Play},
        {"StopPlay", "StopPlay", "Stop playing|Stop playing animation", "", &TFrmMain::StopPlayExecute,
         ToolBarIcons::StopPlay},
        {"Thumbnails", "Hide thumbnails", "Hide thumbnails", "", &TFrmMain::ThumbnailsExecute,
         ToolBarIcons::Thumbnails},
    };
    for (const TActionInfo& a : actions) {
        // The member pointer is copied into the lambda because the table is local and gone once
        // this method returns. A null handler (FileExit1) makes the action do nothing of its own.
        const auto handler = a.Handler;
        QAction* action = NewAction(QString::fromLatin1(a.Name), QString::fromLatin1(a.Caption),
                                    QString::fromLatin1(a.Hint), [this, handler] {
                                        if (handler) (this->*handler)();
                                    });
        action->setIcon(ToolBarIcons::Icon(a.Icon));
        // An empty shortcut text such as "" starts with '\0', so no shortcut is set.
        if (*a.ShortCut) SetActionShortCut(action, TextToShortCut(QString::fromLatin1(a.ShortCut)));
    }
    // The exit command closes the window, through the save question.
    connect(Action(QStringLiteral("FileExit1")), &QAction::triggered, this, &QWidget::close);
    // Ctrl with the keypad's plus and minus keys.
    SetActionShortCut(Action(QStringLiteral("ZoomIn")), TShortCut{VKey::NumPlus, false, true, false});
    SetActionShortCut(Action(QStringLiteral("ZoomOut")), TShortCut{VKey::NumMinus, false, true, false});
    QAction* thumbnails = Action(QStringLiteral("Thumbnails"));
    thumbnails->setCheckable(true);
    // Starts checked, in step with the thumbnails showing when the window opens.
    thumbnails->setChecked(true);

    // The commands below have no tool bar icon, so they are made outside the table.
    QAction* close1 =
        NewAction(QStringLiteral("FileClose1"), QStringLiteral("Close"), {}, [this] { Close1Click(); });
    SetActionShortCut(close1, TextToShortCut(QStringLiteral("Ctrl+F4")));
    NewAction(QStringLiteral("SelectFrame"), QStringLiteral("Frame..."),
              QStringLiteral("Selected frame|Go to selected frame"), [this] { SelectFrameExecute(); });
    NewAction(QStringLiteral("Contents1"), QStringLiteral("&Contents"), {}, [this] { Contents1Click(); });
    NewAction(QStringLiteral("About1"), QStringLiteral("&About..."), {}, [this] { About1Click(); });
}

void TFrmMain::CreateMenus() {
    auto add = [this](QMenu* menu, const char* name) { menu->addAction(Action(QString::fromLatin1(name))); };
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("File1"));
    add(FileMenu, "FileOpen1");
    add(FileMenu, "FileClose1");
    FileMenu->addSeparator();
    add(FileMenu, "FileExit1");

    // The frame edits and the drawing options fill this menu; it shows once it has items.
    EditMenu = menuBar()->addMenu(QStringLiteral("Edit"));
    EditMenu->setObjectName(QStringLiteral("Edit1"));
    EditMenu->menuAction()->setVisible(false);

    ViewMenu = menuBar()->addMenu(QStringLiteral("View"));
    ViewMenu->setObjectName(QStringLiteral("View1"));
    for (const char* name :
         {"FirstFrame", "PrevPage", "PreviousFrame", "NextFrame", "NextPage", "LastFrame", "SelectFrame"})
        add(ViewMenu, name);
    ViewMenu->addSeparator();
    add(ViewMenu, "ZoomIn");
    add(ViewMenu, "ZoomOut");
    ViewMenu->addSeparator();
    add(ViewMenu, "Thumbnails");

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("Help1"));
    add(HelpMenu, "Contents1");
    add(HelpMenu, "About1");

    // Each menu refreshes the enabled state of its items just before it opens, since nothing else
    // updates actions between commands.
    for (QMenu* menu : {FileMenu, EditMenu, ViewMenu, HelpMenu})
        connect(menu, &QMenu::aboutToShow, this, [this] { RunCommand([this] { UpdateActions(); }); });

    // Made empty here and owned by the window.
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
}

void TFrmMain::CreateToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFixedHeight(40);
    ToolBar1->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    auto add = [this](const char* name) { ToolBar1->addAction(Action(QString::fromLatin1(name))); };
    add("FileOpen1");
    ToolBar1->addSeparator();
    for (const char* name : {"FirstFrame", "PrevPage", "PreviousFrame", "StopPlay", "Play", "NextFrame",
                             "NextPage", "LastFrame"})
        add(name);
    ToolBar1->addSeparator();
    add("ZoomIn");
    add("ZoomOut");
    ToolBar1->addSeparator();
    add("Thumbnails");
    ToolBar1->addSeparator();
    add("FileExit1");
    // Separators are skipped so that only command buttons get the fixed 32x30 size inside the
    // 40-pixel bar.
    for (QAction* action : ToolBar1->actions())
        if (QWidget* button = ToolBar1->widgetForAction(action); button && !action->isSeparator())
            button->setFixedSize(32, 30);
}

void TFrmMain::CreatePanels() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither panel can be dragged down to nothing, so the thumbnails and the frame view both stay
    // reachable.
    Splitter1->setChildrenCollapsible(false);
    column->addWidget(Splitter1, 1);

    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* left = new QVBoxLayout(Panel2);
    left->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(Panel2);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    PaintBox1 = new TPaintBox;
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    // The thumbnail page has a fixed size; ScrollBox1 scrolls it when Panel2 is narrower.
    PaintBox1->setFixedSize(394, 450);
    PaintBox1->setAutoFillBackground(true);
    PaintBox1->setBackgroundRole(QPalette::Button);
    // Painting runs guarded, so an error while painting thumbnails is reported instead of escaping
    // the paint event.
    PaintBox1->OnPaint = [this](QPaintEvent* event) { RunCommand([&] { PaintBox1Paint(event); }); };
    PaintBox1->OnMouseDown = [this](QMouseEvent* event) {
        // The point is taken from the event before the guarded call; the click is passed on in the
        // paint box's own pixels.
        const QPoint at = event->position().toPoint();
        RunCommand([&] { PaintBox1MouseDown(at.x(), at.y()); });
        RunCommand([this] { UpdateActions(); });
    };
    PaintBox1->ShowPopupMenuOnRequest();
    ScrollBox1->setWidget(PaintBox1);
    left->addWidget(ScrollBox1);
    Panel2->resize(400, Panel2->height());

    Panel3 = new QWidget(Splitter1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* right = new QVBoxLayout(Panel3);
    right->setContentsMargins(0, 0, 0, 0);
    ScrollBox2 = new QScrollArea(Panel3);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    // TFrameViewOwner is a private base, so the window converts itself to it here, inside a member
    // where that base is accessible.
    TFrameViewOwner& owner = *this;
    View = std::make_unique<TFrameView>(owner, this, ScrollBox2, Edit, SettingsFile, ProgramDir);
    right->addWidget(ScrollBox2);
    Splitter1->setStretchFactor(0, 0);
    // When the window is resized, extra width goes to the frame view while the thumbnail panel
    // keeps its width.
    Splitter1->setStretchFactor(1, 1);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    column->addWidget(Panel1);
    auto* bottom = new QHBoxLayout(Panel1);
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), Panel1);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label16 = label("Label16", "Frame:");
    Edit4 = new QLineEdit(QStringLiteral("0"), Panel1);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setFixedWidth(70);
    // Not associated: the window keeps the number and the arrows in step itself.
    UpDown4 = new TUpDown(Panel1);
    UpDown4->setObjectName(QStringLiteral("UpDown4"));
    UpDown4->SetMin(0);
    UpDown4->SetMax(500);
    // Matched to the edit's height so the arrows sit level with the frame number.
    UpDown4->setFixedSize(TUpDown::ButtonWidth, Edit4->sizeHint().height());
    Label1 = label("Label1", "Number of frames:");
    Label2 = label("Label2", "0");
    Label3 = label("Label3", "Zoom:");
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // One item per zoom of the table, e.g. 100 becomes "100 %"; the list opens at the 100 % entry.
    for (int zoom : PageGeometry::ZoomTable)
        ComboBox1->addItem(QStringLiteral("%1 %").arg(zoom));
    ComboBox1->setCurrentIndex(PageGeometry::ZoomIndex100);
    // The save progress label and bar stay hidden until a save shows them.
    Label4 = label("Label4", "Saving file");
    Label4->hide();
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    bottom->addWidget(Label16);
    bottom->addWidget(Edit4);
    bottom->addWidget(UpDown4);
    bottom->addSpacing(20);
    bottom->addWidget(Label1);
    bottom->addWidget(Label2);
    bottom->addSpacing(20);
    bottom->addWidget(Label3);
    bottom->addWidget(ComboBox1);
    bottom->addWidget(Label4);
    bottom->addWidget(ProgressBar1);
    bottom->addStretch(1);

    // textChanged fires on the window's own setText as well as on typing, so Edit4Change runs
    // whenever the number changes, whatever changed it.
    connect(Edit4, &QLineEdit::textChanged, this, [this] {
        RunCommand([this] { Edit4Change(); });
        RunCommand([this] { UpdateActions(); });
    });
    connect(UpDown4, &TUpDown::Changed, this, [this](int position) {
        RunCommand([&] { UpDown4ChangingEx(position); });
        RunCommand([this] { UpdateActions(); });
    });
    // activated fires only when the user chooses an entry, not on setCurrentIndex, so the window
    // setting the zoom index does not run ComboBox1Change again.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        RunCommand([this] { ComboBox1Change(); });
        RunCommand([this] { UpdateActions(); });
    });
}

// --- Help ---

void TFrmMain::Contents1Click() {
    ShowHelp(HelpFile, 0, this);
}

void TFrmMain::About1Click() {
    // Shown modally; it returns once the user closes the box.
    TAboutBox box(this, TProgram::Framory);
    box.exec();
}
