/*
 * Tests the tray program's main form on fakes. Hot-key registration goes through a seam that
 * records each grab and can refuse keys, the save dialog is scripted, the recorder's AVI sink only
 * logs its open and close calls, and a message handler records every box and answers confirmations
 * from a queue. Each test builds a form with Make, which also wires in a drawing window that
 * shares the settings file. It drives the form through actions, tray-icon events and hot-key
 * messages, then checks the form's state, tray icons, settings file and logged calls. Recorder
 * work runs on its own thread, so checks of the file log first wait under the generous Deadline.
 */
#include "cursors/CurImg.h"
#include "overlay/Draw.h"
#include "pickers/ColorBox.h"
#include "pickers/StampList.h"
#include "platform/Autostart.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/widgets/Help.h"
#include "platform/widgets/MessageHandlerScope.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "platform/widgets/UpDownEdit.h"
#include "recorder/ScrCam.h"
#include "recorder/SteadyClock.h"
#include "settings/IniFileName.h"
#include "support/DesktopSession.h"
#include "tray/First.h"
#include "tray/HotKeyEdit.h"
#include "tray/LayerPage.h"
#include "tray/Main.h"
#include "tray/OptionsPages.h"
#include "tray/TrayIcons.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

// How long a test waits for something the recorder's thread does: generous, since a loaded machine or a
// sanitizer slows that thread far more than the test; only a failure waits this long.
constexpr int Deadline = 60000;

// The AVI file of a recording as the tests see it: the calls in order, a failing open, and a close
// that can be held back to stand for a file that takes long to complete.
struct TFileLog {
    // M guards Calls and HoldClose, which both the recorder's thread and the test thread use.
    // Released wakes a Close that is blocked while HoldClose is set.
    std::mutex M;
    std::condition_variable Released;
    QStringList Calls;
    bool FailOpen = false;
    bool FailClose = false;
    bool HoldClose = false;

    // Returns a copy taken under the lock, so the test can examine it while the recorder keeps
    // appending.
    QStringList Snapshot() {
        std::lock_guard lock(M);
        return Calls;
    }
    // HoldClose is cleared inside the lock and the waiters are woken after the lock is released,
    // so a waiting Close sees the new value when it wakes.
    void Release() {
        {
            std::lock_guard lock(M);
            HoldClose = false;
        }
        Released.notify_all();
    }
};

// Logs only the file name of each open, so expectations such as "open run.avi" do not depend on
// the temporary folder. Stream, format and write calls succeed and leave no record.
class TLoggedSink : public TRecordingSink {
public:
    explicit TLoggedSink(std::shared_ptr<TFileLog> log) : Log(std::move(log)) {}
    uint32_t Open(const QString& fileName) override {
        std::lock_guard lock(Log->M);
        Log->Calls << "open " + QFileInfo(fileName).fileName();
        // A nonzero code stands for a failed open; the tests below expect the form to report it as
        // "Error opening Avi file".
        return Log->FailOpen ? 0x8004406F : 0;
    }
    uint32_t CreateStream(int, const TPackedDib&) override { return 0; }
    uint32_t MakeCompressedStream(uint32_t, int, int) override { return 0; }
    uint32_t SetFormat(const TPackedDib&) override { return 0; }
    uint32_t Write(int, const TPackedDib&) override { return 0; }
    uint32_t Close() override {
        std::unique_lock lock(Log->M);
        // Close blocks here while HoldClose is set, standing for a file that takes long to
        // complete. The call is logged only after the wait, so "close" appears once the hold is
        // released.
        Log->Released.wait(lock, [&] { return !Log->HoldClose; });
        Log->Calls << "close";
        return Log->FailClose ? 0x8004406E : 0;
    }
    std::shared_ptr<TFileLog> Log;
};

// Every grab returns the same 8x8 grey frame, so recording needs no real screen.
class TSmallGrabber : public TFrameGrabber {
public:
    TPackedDib GrabFrame(const QRect&, bool, bool) override {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::gray);
        return MakeDIB(image, 32);
    }
};

struct TMessage {
    QString Text;
    QString Caption;
    TMsgDlgType Type;
};

// A main form on fakes: hot keys that another program may hold, a scripted save dialog, a recorder
// on a logged file, and every message box seen and answered.
class MainFrmTest : public ::testing::Test {
protected:
    // The settings file is removed before each form is built, so every test starts from the
    // defaults. The drawing window is made afterwards and reads the same file.
    void SetUp() override {
        // As the entry does: the default stamps beside the program include cursor files.
        RegisterCursorFormat();
        InitIniFileName();
        QFile::remove(IniFileName);
        DrawFrm = MakeDrawFrm();
    }

    // Every form built from these seams shares the fixture's state. Registrations records each
    // attempt in order, TakenElsewhere refuses keys by their text, Grabbed holds the keys in force
    // by id, and Answers feeds save dialogs in order.
    TMainFrmSeams Seams() {
        TMainFrmSeams seams;
        // The log is captured as a shared pointer, so every sink the recorder makes writes into
        // the same TFileLog.
        seams.MakeRecorder = [log = Files](QObject* owner) {
            TRecorderSeams recorder;
            recorder.Clock = std::make_shared<TSteadyClock>();
            recorder.MakeSink = [log] { return std::make_unique<TLoggedSink>(log); };
            recorder.MakeGrabber = [] { return std::make_unique<TSmallGrabber>(); };
            return new TScreenCam(owner, recorder);
        };
        seams.RegisterHotKey = [this](int id, TShortCut key) {
            Registrations.push_back(id);
            // A refused key still counts in Registrations but never enters Grabbed.
            if (TakenElsewhere.count(ShortCutToText(key))) return false;
            Grabbed[id] = ShortCutToText(key);
            return true;
        };
        seams.UnregisterHotKey = [this](int id) { Grabbed.erase(id); };
        // Every proposed name is recorded before an answer is taken. An empty queue or an empty
        // answer stands for a cancelled dialog, so StartCapture with "" cancels.
        seams.RunSaveDialog = [this](const TCaptureFileDialog& dialog) -> std::optional<QString> {
            Proposed << dialog.FileName;
            EXPECT_EQ(dialog.Title, "Save screen capture file");
            if (Answers.empty()) return std::nullopt;
            const QString answer = Answers.front();
            Answers.pop_front();
            if (answer.isEmpty()) return std::nullopt;
            return answer;
        };
        seams.StartProgram = [this](const QString& program) {
            Started << program;
            return StartSucceeds;
        };
        return seams;
    }

    std::unique_ptr<TMainFrm> Make() {
        auto form = std::make_unique<TMainFrm>(Seams());
        form->SetDrawFrm(DrawFrm.get());
        return form;
    }
    // The drawing window reads the same settings file; a width changed there shows a reload.
    std::unique_ptr<TDrawFrm> MakeDrawFrm() {
        auto drawFrm = std::make_unique<TDrawFrm>(IniFileName, Folder.path() + "/");
        // A 1 ms snapshot delay and a fixed 64x48 grey desktop stand in for the drawing window's
        // capture of the screen.
        drawFrm->Seams.SnapshotDelayMs = 1;
        drawFrm->Seams.GrabScreen = [] {
            QImage desktop(64, 48, QImage::Format_RGB32);
            desktop.fill(Qt::gray);
            return desktop;
        };
        return drawFrm;
    }
    bool DrawShows() const { return DrawFrm->IsShowing(); }
    void HideDrawFrm() { DrawFrm->hide(); }

    void WriteSetting(const QString& key, const QString& value) {
        TIniFile(IniFileName).WriteString("Settings", key, value);
    }
    QString Path(const QString& name) const { return Folder.path() + "/" + name; }
    // Begins a capture into the file named, as if typed into the save dialog.
    void StartCapture(TMainFrm& form, const QString& typed) {
        // The answer is queued before the trigger because the dialog seam runs inside the trigger,
        // as the test with the capture key pressed during the dialog shows.
        Answers.push_back(typed);
        form.Action("Capture1")->trigger();
    }
    // The form's controls, found as a user's tools find them: by their names.
    template <class T> static T* Child(TMainFrm& form, const char* name) {
        // A missing name fails the test, with the name in the message.
        T* child = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Ends the running capture with the tray's stop icon.
    static void StopCapture(TMainFrm& form) { form.WMTrayIcon(2, QSystemTrayIcon::Trigger); }
    QStringList MessageTexts() const {
        QStringList texts;
        for (const TMessage& m : Messages)
            texts << m.Text;
        return texts;
    }

    // Every box is recorded. A confirmation takes its reply from Replies in order and gets Yes
    // once the queue is empty; any other type of box gets OK.
    TMessageHandlerScope Handler{[this](TMessageRequest& request) {
        Messages.push_back({request.Text, request.Caption, request.Type});
        if (request.Type == mtConfirmation) {
            const int answer = Replies.empty() ? mrYes : Replies.front();
            if (!Replies.empty()) Replies.pop_front();
            return answer;
        }
        return int(mrOk);
    }};
    std::vector<TMessage> Messages;
    std::deque<int> Replies;
    std::shared_ptr<TFileLog> Files = std::make_shared<TFileLog>();
    std::set<QString> TakenElsewhere;
    std::map<int, QString> Grabbed;
    std::vector<int> Registrations;
    std::deque<QString> Answers;
    QStringList Proposed;
    QStringList Started;
    bool StartSucceeds = true;
    QTemporaryDir Folder;
    std::unique_ptr<TDrawFrm> DrawFrm;
};

// Icons are compared as 32x32 ARGB images, since QIcon itself cannot be compared by value.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// A fresh form is hidden, registers its three hot keys with the default keys, and shows only the
// application's tray icon.
TEST_F(MainFrmTest, StartsHiddenWithTrayIconMenuAndTheThreeHotKeys) {
    auto form = Make();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->objectName(), "MainFrm");
    EXPECT_EQ(form->windowTitle(), "Tavelin options");
    // F1 anywhere in the options window opens the manual at its section.
    EXPECT_EQ(HelpContext(Child<QPushButton>(*form, "OKBtn")), 300);

    QStringList captions;
    for (QAction* action : form->PopupMenu()->actions())
        captions << (action->isSeparator() ? "-" : ActionCaption(action));
    EXPECT_EQ(captions, QStringList({"&Annotate", "Capture", "&Options...", "Launch Avi Editor", "Help",
                                     "A&bout", "-", "E&xit"}));
    EXPECT_EQ(form->PopupMenu()->defaultAction(), form->Action("Draw1"));
    EXPECT_EQ(form->Action("Draw1")->text(), "&Annotate\tShift+Ctrl+W");
    EXPECT_EQ(form->Action("Capture1")->text(), "Capture\tShift+Ctrl+Y");
    EXPECT_TRUE(form->Action("Draw1")->shortcut().isEmpty()) << "menus show our text, not Qt's";

    // The keys are registered in the order 3, 2, 1.
    EXPECT_EQ(Registrations,
              std::vector<int>({TMainFrm::HotKeyId3, TMainFrm::HotKeyId2, TMainFrm::HotKeyId1}));
    EXPECT_EQ(Grabbed, (std::map<int, QString>{{TMainFrm::HotKeyId1, "Shift+Ctrl+W"},
                                               {TMainFrm::HotKeyId2, "Shift+Ctrl+Y"},
                                               {TMainFrm::HotKeyId3, "Shift+Ctrl+P"}}));
    EXPECT_TRUE(Messages.empty());

    EXPECT_TRUE(form->TrayIcon(0)->isVisible());
    EXPECT_EQ(form->TrayIcon(0)->toolTip(), "Tavelin 3");
    EXPECT_EQ(IconImage(form->TrayIcon(0)->icon()), IconImage(ApplicationIcon()));
    EXPECT_FALSE(form->TrayIcon(1)->isVisible());
    EXPECT_FALSE(form->TrayIcon(2)->isVisible());
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    EXPECT_TRUE(form->Recorder()->ShowClicks());
}

// Settings written before Make are what the form loads. HotKey3 has no entry, so the pause key
// keeps its default Shift+Ctrl+P.
TEST_F(MainFrmTest, SettingsGiveTheHotKeysAndTheClickCircle) {
    WriteSetting("HotKey", "Shift+Alt+A");
    WriteSetting("HotKey2", "Ctrl+F9");
    WriteSetting("ShowClicks", "0");
    auto form = Make();
    EXPECT_EQ(form->Action("Draw1")->text(), "&Annotate\tShift+Alt+A");
    EXPECT_EQ(form->Action("Capture1")->text(), "Capture\tCtrl+F9");
    EXPECT_EQ(Grabbed[TMainFrm::HotKeyId3], "Shift+Ctrl+P");
    EXPECT_FALSE(form->Recorder()->ShowClicks());

    // The box reaches the recorder at once, before any OK.
    Child<QCheckBox>(*form, "CheckBox2")->setChecked(true);
    EXPECT_TRUE(form->Recorder()->ShowClicks());
    Child<QCheckBox>(*form, "CheckBox2")->setChecked(false);
    EXPECT_FALSE(form->Recorder()->ShowClicks());
}

// Each refused key gives one error box, in registration order, so key 3 (Shift+Ctrl+P) is reported
// before key 1 (Shift+Ctrl+W). Key 2 is not taken, so it keeps its text and stays grabbed.
TEST_F(MainFrmTest, AKeyHeldElsewhereIsReportedAndTheProgramGoesOnWithoutIt) {
    TakenElsewhere = {"Shift+Ctrl+W", "Shift+Ctrl+P"};
    auto form = Make();
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].Text,
              "Activation HotKey (Shift+Ctrl+P) cannot be registered.\rPlease, use the Options "
              "dialog to change it");
    EXPECT_EQ(Messages[1].Text,
              "Activation HotKey (Shift+Ctrl+W) cannot be registered.\rPlease, use the Options "
              "dialog to change it");
    EXPECT_EQ(Messages[1].Caption, "Tavelin");
    EXPECT_EQ(Messages[1].Type, mtError);
    EXPECT_EQ(form->Action("Draw1")->text(), "&Annotate") << "the item keeps its previous shortcut text";
    EXPECT_EQ(form->Action("Capture1")->text(), "Capture\tShift+Ctrl+Y");
    EXPECT_EQ(Grabbed.count(TMainFrm::HotKeyId1), 0u);

    // A cleared control asks for no key: nothing to grab, nothing to report.
    Messages.clear();
    Child<THotKeyEdit>(*form, "HotKey1")->SetHotKey({});
    // An empty key counts as registered: RegisterHotKeyFor returns true and shows no box.
    EXPECT_TRUE(form->RegisterHotKeyFor(Child<THotKeyEdit>(*form, "HotKey1")));
    EXPECT_TRUE(Messages.empty());
}

// Without a tray the user learns what still works: the hot keys as configured, and how to end the
// program.
TEST_F(MainFrmTest, TheNoTrayNoticeNamesTheConfiguredHotKeysAndTheWayToEnd) {
    WriteSetting("HotKey", "Shift+Alt+A");
    // An empty HotKey3 clears the pause key, so the notice must say nothing about pausing.
    WriteSetting("HotKey3", "");
    auto form = Make();
    const QString notice = form->NoTrayNotice();
    EXPECT_TRUE(notice.contains("No system tray")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("Shift+Alt+A annotates the screen")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("Shift+Ctrl+Y starts and stops a capture.")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("pauses")) << "a cleared key is no hot key: " << notice.toStdString();
    EXPECT_FALSE(notice.contains("Shift+Ctrl+W")) << notice.toStdString();
    // The way to end the program is given by process id, so the notice holds this test process's
    // pid.
    EXPECT_TRUE(notice.contains(QString("kill %1").arg(QCoreApplication::applicationPid())))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains("icon appears")) << notice.toStdString();
    EXPECT_TRUE(Messages.empty()) << "the form itself shows no box for it";
}

// Id 99 is no hot key and is ignored. Key 3 pauses only during a capture, so while idle it changes
// nothing. Key 2 opens the save dialog, which is cancelled because no answer is queued.
TEST_F(MainFrmTest, HotKeysDispatchByTheirIdentifier) {
    auto form = Make();
    form->WMHotKey(TMainFrm::HotKeyId3); // pause while idle: nothing
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    form->WMHotKey(99);
    EXPECT_FALSE(DrawShows());
    form->WMHotKey(TMainFrm::HotKeyId1);
    EXPECT_TRUE(DrawShows());
    form->WMHotKey(TMainFrm::HotKeyId2);
    EXPECT_EQ(Proposed.size(), 1) << "the capture key opens the save dialog";
}

TEST_F(MainFrmTest, AnnotateAndOptionsAreEnabledExactlyWhileNeitherWindowShows) {
    auto form = Make();
    // The right button pops the menu up; a single left click does nothing; a double click annotates.
    form->WMTrayIcon(0, QSystemTrayIcon::Context);
    EXPECT_TRUE(form->PopupMenu()->isVisible());
    form->PopupMenu()->hide();
    form->WMTrayIcon(0, QSystemTrayIcon::Trigger);
    EXPECT_FALSE(DrawShows());
    form->WMTrayIcon(0, QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(DrawShows());
    EXPECT_FALSE(form->Action("Draw1")->isEnabled());
    EXPECT_FALSE(form->Action("Configuration1")->isEnabled());

    // Annotating again only brings the window to the front.
    form->WMHotKey(TMainFrm::HotKeyId1); // the item is disabled now; the hot key still comes
    EXPECT_TRUE(DrawShows());

    HideDrawFrm(); // its notice enables the items
    EXPECT_TRUE(form->Action("Draw1")->isEnabled());
    EXPECT_TRUE(form->Action("Configuration1")->isEnabled());

    // The options window: the hot keys are let go while it shows, no drawing window comes.
    form->Action("Configuration1")->trigger();
    EXPECT_TRUE(form->isVisible());
    // Every hot key is unregistered while the options window shows, so Grabbed is empty.
    EXPECT_TRUE(Grabbed.empty());
    EXPECT_FALSE(form->Action("Draw1")->isEnabled());
    form->WMTrayIcon(0, QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(DrawShows());
    EXPECT_FALSE(form->Action("Draw1")->isEnabled());

    // The setting is changed in the file while the options window shows. Cancel still makes the
    // drawing window reload its settings, so it reads the 7.
    WriteSetting("DrawWidth1", "7");
    Child<QPushButton>(*form, "CancelBtn")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Action("Draw1")->isEnabled());
    EXPECT_EQ(Grabbed.size(), 3u);
    EXPECT_EQ(DrawFrm->GetLayerWidth(1), 7) << "the drawing window reloads its settings";
}

// Closing the window takes the Cancel path: the edited key is dropped, the original keys are
// registered again, and no settings file is created, since SetUp removed it.
TEST_F(MainFrmTest, ClosingTheOptionsWindowIsCancel) {
    auto form = Make();
    form->Action("Configuration1")->trigger();
    Child<THotKeyEdit>(*form, "HotKey1")->SetHotKey(TextToShortCut("Shift+Alt+Q"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Grabbed[TMainFrm::HotKeyId1], "Shift+Ctrl+W") << "the hot keys are back, unchanged";
    EXPECT_FALSE(QFile::exists(IniFileName)) << "nothing is written";
    EXPECT_TRUE(form->Action("Draw1")->isEnabled());
}

TEST_F(MainFrmTest, OkWritesTheKeysAndRegistersThem) {
    auto form = Make();
    form->Action("Configuration1")->trigger();
    Child<THotKeyEdit>(*form, "HotKey1")->SetHotKey(TextToShortCut("Shift+Alt+A"));
    Child<QCheckBox>(*form, "CheckBox2")->setChecked(false);
    Child<QPushButton>(*form, "OKBtn")->click();
    EXPECT_FALSE(form->isVisible());
    const TIniFile ini(IniFileName);
    EXPECT_EQ(ini.ReadString("Settings", "HotKey", ""), "Shift+Alt+A");
    EXPECT_EQ(ini.ReadString("Settings", "HotKey2", ""), "Shift+Ctrl+Y");
    EXPECT_EQ(ini.ReadString("Settings", "ShowClicks", ""), "0");
    EXPECT_EQ(Grabbed[TMainFrm::HotKeyId1], "Shift+Alt+A");
    EXPECT_EQ(form->Action("Draw1")->text(), "&Annotate\tShift+Alt+A");

    // A showing starts from the file again: edits left by Cancel are gone.
    form->Action("Configuration1")->trigger();
    // This edit is cancelled, so the next showing reads Shift+Ctrl+Y back from the file.
    Child<THotKeyEdit>(*form, "HotKey2")->SetHotKey(TextToShortCut("F5"));
    Child<QPushButton>(*form, "CancelBtn")->click();
    form->Action("Configuration1")->trigger();
    EXPECT_EQ(ShortCutToText(Child<THotKeyEdit>(*form, "HotKey2")->HotKey()), "Shift+Ctrl+Y");
    Child<QPushButton>(*form, "CancelBtn")->click();
}

TEST_F(MainFrmTest, OptionsOverTheDrawingWindowLeaveTheItemsDisabledUntilItHides) {
    auto form = Make();
    form->Action("Draw1")->trigger();
    ASSERT_TRUE(DrawShows());
    // The drawing window's Options command shows the form modally, so the OK click is queued with
    // a zero timer to run inside that modal loop. After it the items stay disabled, because the
    // drawing window still shows.
    QTimer::singleShot(0, form.get(), [&] {
        EXPECT_TRUE(form->isVisible());
        Child<QPushButton>(*form, "OKBtn")->click();
    });
    // The drawing window's "&Options..." command.
    DrawFrm->findChild<QAction*>("Options1")->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Action("Draw1")->isEnabled());
    EXPECT_FALSE(form->Action("Configuration1")->isEnabled());
    HideDrawFrm(); // its notice enables the items
    EXPECT_TRUE(form->Action("Draw1")->isEnabled());
}

TEST_F(MainFrmTest, FirstRunFormBlocksAnnotateAndTrayButNotCapture) {
    WriteSetting("HotKey", "Shift+Alt+A");
    auto form = Make();
    bool checked = false;
    // ShowFirstForm runs the first-run form modally, so the checks run from a zero timer inside
    // its loop. While it shows, ModalFlag blocks the tray menu, the double click and the annotate
    // key, yet the capture key still opens the save dialog. Ticking CheckBox1 before accepting
    // writes ShowFirst=0.
    QTimer::singleShot(0, form.get(), [&] {
        auto* first = qobject_cast<TFirstFrm*>(QApplication::activeModalWidget());
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(
            first->Message().startsWith("To activate it, use the hotkeys Shift+Alt+A \r\nto annotate the "
                                        "screen or Shift+Ctrl+Y \r\n"));
        EXPECT_TRUE(form->ModalFlag());
        form->WMTrayIcon(0, QSystemTrayIcon::Context);
        EXPECT_FALSE(form->PopupMenu()->isVisible());
        form->WMTrayIcon(0, QSystemTrayIcon::DoubleClick);
        form->WMHotKey(TMainFrm::HotKeyId1);
        EXPECT_FALSE(DrawShows());
        form->WMHotKey(TMainFrm::HotKeyId2);
        EXPECT_EQ(Proposed.size(), 1) << "the capture key still works";
        first->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        first->accept();
        checked = true;
    });
    form->ShowFirstForm();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(form->ModalFlag());
    EXPECT_EQ(TIniFile(IniFileName).ReadString("Settings", "ShowFirst", ""), "0");

    // Never again.
    QTimer guard;
    guard.setSingleShot(true);
    // Should ShowFirstForm open the form again, this timer fires inside its modal loop, fails the
    // test and closes the form so the test does not hang. If no modal loop runs, the timer is
    // destroyed at the end of the test without firing.
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the first-run form came again";
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(0);
    form->ShowFirstForm();
}

// Without the tick the form shows on every call, and no ShowFirst entry is written.
TEST_F(MainFrmTest, FirstRunFormWithoutTheTickComesAgain) {
    auto form = Make();
    for (int run = 0; run < 2; ++run) {
        bool shown = false;
        QTimer::singleShot(0, form.get(), [&] {
            if (auto* first = qobject_cast<TFirstFrm*>(QApplication::activeModalWidget())) {
                shown = true;
                first->accept();
            }
        });
        form->ShowFirstForm();
        EXPECT_TRUE(shown) << run;
    }
    EXPECT_FALSE(TIniFile(IniFileName).ValueExists("Settings", "ShowFirst"));
}

// Each case gets a fresh form. A name without a dot gets .avi added, and AVI is accepted in either
// letter case. Any other extension is refused with one error box, including a trailing dot and
// .avi followed by another extension.
TEST_F(MainFrmTest, FileNamesOfACapture) {
    const struct {
        QString typed;
        QString recorded; // empty: refused
    } cases[] = {
        {"clip", "clip.avi"}, {"CLIP.AVI", "CLIP.AVI"}, {"clip.mpg", ""}, {"clip.", ""}, {"clip.avi.mpg", ""},
    };
    for (const auto& c : cases) {
        auto form = Make();
        Messages.clear();
        StartCapture(*form, Path(c.typed));
        if (c.recorded.isEmpty()) {
            EXPECT_EQ(MessageTexts(), QStringList({"File extension must be AVI"})) << c.typed.toStdString();
            EXPECT_EQ(Messages.at(0).Type, mtError);
            EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle) << c.typed.toStdString();
            EXPECT_FALSE(form->TrayIcon(1)->isVisible());
        } else {
            EXPECT_TRUE(Messages.empty()) << c.typed.toStdString();
            EXPECT_EQ(form->CaptureState(), TMainFrm::csRecording) << c.typed.toStdString();
            EXPECT_EQ(form->SaveDialog().FileName, Path(c.recorded));
            StopCapture(*form);
            // The logged open is checked only after the recorder's worker has finished.
            ASSERT_TRUE(form->Recorder()->WaitForWorker(Deadline));
            EXPECT_TRUE(Files->Snapshot().contains("open " + c.recorded)) << c.typed.toStdString();
        }
    }
}

TEST_F(MainFrmTest, CancelledDialogStartsNothing) {
    auto form = Make();
    StartCapture(*form, "");
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Files->Snapshot().isEmpty());
}

TEST_F(MainFrmTest, AnExistingFileIsAskedAboutOnceAndKeptOnNo) {
    const QString existing = Path("old.avi");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file holds the four bytes of "keep", so a size of 4 afterwards shows that No left it
        // untouched.
        file.write("keep");
    }
    auto form = Make();
    Replies = {mrNo};
    StartCapture(*form, existing);
    ASSERT_EQ(MessageTexts(), QStringList({"File already exists. Overwrite?"}));
    EXPECT_EQ(Messages[0].Type, mtConfirmation);
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    EXPECT_EQ(QFileInfo(existing).size(), 4);

    // The next capture proposes the same name, and Yes records into it.
    Messages.clear();
    Replies = {mrYes};
    StartCapture(*form, existing);
    // The rejected name is proposed again, and this time Yes overwrites it.
    EXPECT_EQ(Proposed.last(), existing);
    EXPECT_EQ(MessageTexts(), QStringList({"File already exists. Overwrite?"}));
    EXPECT_EQ(form->CaptureState(), TMainFrm::csRecording);
    StopCapture(*form);
}

TEST_F(MainFrmTest, RecordingPausingAndStoppingShowInTheTray) {
    auto form = Make();
    Registrations.clear();
    form->Action("Draw1")->trigger(); // capturing while the drawing window shows is allowed
    StartCapture(*form, Path("run.avi"));
    ASSERT_EQ(form->CaptureState(), TMainFrm::csRecording);
    EXPECT_EQ(ActionCaption(form->Action("Capture1")), "Stop capture");
    EXPECT_EQ(form->Action("Capture1")->text(), "Stop capture\tShift+Ctrl+Y");
    EXPECT_TRUE(form->TrayIcon(1)->isVisible());
    EXPECT_TRUE(form->TrayIcon(2)->isVisible());
    EXPECT_EQ(form->TrayIcon(1)->toolTip(), "Pause capture");
    EXPECT_EQ(form->TrayIcon(2)->toolTip(), "Stop capture");
    EXPECT_EQ(IconImage(form->TrayIcon(1)->icon()), IconImage(TrayIconResource("IconPause")));
    EXPECT_EQ(IconImage(form->TrayIcon(2)->icon()), IconImage(TrayIconResource("IconStop")));
    EXPECT_TRUE(Child<QTimer>(*form, "Timer1")->isActive());
    EXPECT_EQ(Child<QTimer>(*form, "Timer1")->interval(), 500);
    // Only the pause key (id 3) is registered when the recording starts; Registrations was cleared
    // after Make, so earlier registrations do not count.
    EXPECT_EQ(Registrations, std::vector<int>({TMainFrm::HotKeyId3}));
    EXPECT_EQ(form->Recorder()->RecordingState(), TScreenCam::Recording);

    // The stop icon swaps its pictures while recording.
    const uint8_t phase = form->BlinkToggle();
    QMetaObject::invokeMethod(Child<QTimer>(*form, "Timer1"), "timeout");
    const QImage first = IconImage(form->TrayIcon(2)->icon());
    QMetaObject::invokeMethod(Child<QTimer>(*form, "Timer1"), "timeout");
    const QImage second = IconImage(form->TrayIcon(2)->icon());
    EXPECT_NE(first, second);
    EXPECT_EQ(form->BlinkToggle(), phase);
    EXPECT_TRUE(first == IconImage(TrayIconResource("IconStopBl")) ||
                second == IconImage(TrayIconResource("IconStopBl")));

    // Pause from icon 1 (and the pause hot key): play icon, no blinking.
    form->WMTrayIcon(1, QSystemTrayIcon::Trigger);
    EXPECT_EQ(form->CaptureState(), TMainFrm::csPaused);
    EXPECT_EQ(form->Recorder()->RecordingState(), TScreenCam::Paused);
    EXPECT_EQ(form->TrayIcon(1)->toolTip(), "Start capture");
    EXPECT_EQ(IconImage(form->TrayIcon(1)->icon()), IconImage(TrayIconResource("IconPlay")));
    EXPECT_FALSE(Child<QTimer>(*form, "Timer1")->isActive());
    form->WMHotKey(TMainFrm::HotKeyId3);
    EXPECT_EQ(form->CaptureState(), TMainFrm::csRecording);
    EXPECT_EQ(form->TrayIcon(1)->toolTip(), "Pause capture");
    EXPECT_TRUE(Child<QTimer>(*form, "Timer1")->isActive());
    // A second press pauses again, so the stop below happens while paused.
    form->WMHotKey(TMainFrm::HotKeyId3);

    // "Stop capture" from the menu while paused.
    form->Action("Capture1")->trigger();
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    EXPECT_EQ(form->Recorder()->RecordingState(), TScreenCam::Stopped);
    EXPECT_FALSE(form->TrayIcon(1)->isVisible());
    EXPECT_FALSE(form->TrayIcon(2)->isVisible());
    EXPECT_EQ(form->Action("Capture1")->text(), "Capture\tShift+Ctrl+Y");
    EXPECT_FALSE(Child<QTimer>(*form, "Timer1")->isActive());
    EXPECT_EQ(Grabbed.count(TMainFrm::HotKeyId3), 0u) << "the pause key is let go after a capture";
    ASSERT_TRUE(form->Recorder()->WaitForWorker(Deadline));
    EXPECT_EQ(Files->Snapshot(), QStringList({"open run.avi", "close"}));
    EXPECT_TRUE(Messages.empty());
}

// The stop icon ends a paused capture, and the capture key (id 2) ends a running one.
TEST_F(MainFrmTest, TheStopIconStopsACapture) {
    auto form = Make();
    StartCapture(*form, Path("a.avi"));
    form->WMHotKey(TMainFrm::HotKeyId3);
    form->WMTrayIcon(2, QSystemTrayIcon::Trigger);
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    EXPECT_FALSE(form->TrayIcon(2)->isVisible());
    // And the capture key stops too.
    StartCapture(*form, Path("b.avi"));
    ASSERT_EQ(form->CaptureState(), TMainFrm::csRecording);
    form->WMHotKey(TMainFrm::HotKeyId2);
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
}

TEST_F(MainFrmTest, NoCaptureWhileTheOptionsWindowShows) {
    auto form = Make();
    form->Action("Configuration1")->trigger();
    // While the options window shows, the capture command opens no save dialog, and the queued
    // answer is left unused.
    StartCapture(*form, Path("x.avi"));
    EXPECT_TRUE(Proposed.isEmpty());
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    Child<QPushButton>(*form, "CancelBtn")->click();
}

TEST_F(MainFrmTest, ARecorderErrorIsReportedAndACaptureCanStartAgain) {
    auto form = Make();
    Files->FailOpen = true;
    StartCapture(*form, Path("bad.avi"));
    // The failing open is reported from the recorder's thread, so the test polls for the box.
    // Afterwards the form is idle again and a second capture can start.
    ASSERT_TRUE(WaitUntil([&] { return !Messages.empty(); }, Deadline));
    EXPECT_EQ(MessageTexts(), QStringList({"Error recording video: Error opening Avi file"}));
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    EXPECT_FALSE(form->TrayIcon(1)->isVisible());
    EXPECT_EQ(ActionCaption(form->Action("Capture1")), "Capture");

    Files->FailOpen = false;
    StartCapture(*form, Path("good.avi"));
    EXPECT_EQ(form->CaptureState(), TMainFrm::csRecording);
    StopCapture(*form);
}

TEST_F(MainFrmTest, ANewCaptureRightAfterAStopWaitsForTheFirstFile) {
    auto form = Make();
    StartCapture(*form, Path("one.avi"));
    ASSERT_TRUE(WaitUntil([&] { return !Files->Snapshot().isEmpty(); }, Deadline));
    {
        std::lock_guard lock(Files->M);
        // HoldClose is set after the first open is logged, so the first file's Close blocks until
        // the releaser thread clears it 300 ms later. Meanwhile the second StartCapture waits for
        // the first file to complete, so "open two.avi" can appear only after "close".
        Files->HoldClose = true;
    }
    StopCapture(*form);
    // The release must come from another thread, because the second StartCapture blocks the test
    // thread while it waits.
    std::thread releaser([log = Files] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        log->Release();
    });
    StartCapture(*form, Path("two.avi"));
    releaser.join();
    EXPECT_EQ(form->CaptureState(), TMainFrm::csRecording);
    ASSERT_TRUE(WaitUntil([&] { return Files->Snapshot().size() >= 3; }, Deadline));
    EXPECT_EQ(Files->Snapshot().mid(0, 3), QStringList({"open one.avi", "close", "open two.avi"}));
    StopCapture(*form);
}

TEST_F(MainFrmTest, AFirstFileThatDoesNotCompleteInTimeIsToldAndNothingStarts) {
    auto form = Make();
    // The wait for the first file runs out here: a short one rather than the users' five seconds.
    form->Recorder()->WorkerWaitMs = 300;
    StartCapture(*form, Path("one.avi"));
    ASSERT_TRUE(WaitUntil([&] { return !Files->Snapshot().isEmpty(); }, Deadline));
    {
        std::lock_guard lock(Files->M);
        Files->HoldClose = true;
    }
    StopCapture(*form);
    StartCapture(*form, Path("two.avi"));
    EXPECT_EQ(
        MessageTexts(),
        QStringList({"Error recording video: the previous capture is still being saved. Please try again."}));
    EXPECT_EQ(form->CaptureState(), TMainFrm::csIdle);
    EXPECT_FALSE(form->TrayIcon(1)->isVisible());
    EXPECT_EQ(ActionCaption(form->Action("Capture1")), "Capture");
    Files->Release();
    ASSERT_TRUE(form->Recorder()->WaitForWorker(Deadline));
    EXPECT_FALSE(Files->Snapshot().contains("open two.avi"));
}

TEST_F(MainFrmTest, TheProgramEndDuringACaptureCompletesTheFile) {
    auto form = Make();
    StartCapture(*form, Path("end.avi"));
    ASSERT_TRUE(WaitUntil([&] { return !Files->Snapshot().isEmpty(); }, Deadline));
    {
        std::lock_guard lock(Files->M);
        Files->HoldClose = true;
    }
    std::thread releaser([log = Files] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        log->Release();
    });
    // Destroying the form during a capture stops it and waits for the held Close. The log already
    // shows "close" when reset returns, so destruction waited out the 300 ms release.
    form.reset();
    EXPECT_EQ(Files->Snapshot(), QStringList({"open end.avi", "close"}));
    releaser.join();
    EXPECT_TRUE(Grabbed.empty()) << "the hot keys are let go";
}

TEST_F(MainFrmTest, AFileThatCannotBeCompletedAtTheProgramEndOpensNoWindow) {
    auto form = Make();
    StartCapture(*form, Path("end.avi"));
    ASSERT_TRUE(WaitUntil([&] { return !Files->Snapshot().isEmpty(); }, Deadline));
    {
        std::lock_guard lock(Files->M);
        // A Close that fails when the program ends must not bring up a box.
        Files->FailClose = true;
    }
    form.reset();
    EXPECT_EQ(Files->Snapshot(), QStringList({"open end.avi", "close"}));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();
}

TEST_F(MainFrmTest, TheEditorIsStartedFromTheProgramsFolder) {
    auto form = Make();
    form->Action("LaunchFramoryor1")->trigger();
    // The editor's path is ProgramFolder() followed by Framory. A start that fails gives one error
    // box.
    EXPECT_EQ(Started, QStringList({ProgramFolder() + "Framory"}));
    EXPECT_TRUE(Messages.empty());
    StartSucceeds = false;
    form->Action("LaunchFramoryor1")->trigger();
    EXPECT_EQ(MessageTexts(), QStringList({"Error launching Avi Editor"}));
    EXPECT_EQ(Messages[0].Type, mtError);
}

TEST(HotKeyEdit, TakesTheKeyPressedWithItsModifiers) {
    THotKeyEdit edit;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier | Qt::ControlModifier, "W");
    QApplication::sendEvent(&edit, &press);
    EXPECT_EQ(ShortCutToText(edit.HotKey()), "Shift+Ctrl+W");
    EXPECT_EQ(edit.text(), "Shift+Ctrl+W");
    QKeyEvent shiftOnly(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    // A lone modifier press leaves the key unchanged. Backspace clears the key and empties the
    // text.
    QApplication::sendEvent(&edit, &shiftOnly);
    EXPECT_EQ(ShortCutToText(edit.HotKey()), "Shift+Ctrl+W");
    QKeyEvent clear(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&edit, &clear);
    EXPECT_TRUE(edit.HotKey().IsEmpty());
    EXPECT_EQ(edit.text(), "");
}

TEST(CaptureFileDialog, AddsTheDefaultExtensionOnlyToANameWithoutADot) {
    EXPECT_EQ(TCaptureFileDialog::WithDefaultExt("/tmp/clip", "avi"), "/tmp/clip.avi");
    EXPECT_EQ(TCaptureFileDialog::WithDefaultExt("/tmp/clip.mpg", "avi"), "/tmp/clip.mpg");
    // Only the file name counts: the dot in the folder dir.d does not stop the extension from
    // being added.
    EXPECT_EQ(TCaptureFileDialog::WithDefaultExt("/tmp/dir.d/clip", "avi"), "/tmp/dir.d/clip.avi");
}

TEST_F(MainFrmTest, TheCaptureKeyWhileTheSaveDialogIsOpenOpensNoSecondOne) {
    TMainFrmSeams seams = Seams();
    // self is set after the form is built; the seam needs the form, and it runs only on the
    // trigger below.
    TMainFrm* self = nullptr;
    int dialogs = 0;
    seams.RunSaveDialog = [&](const TCaptureFileDialog&) -> std::optional<QString> {
        ++dialogs;
        // This stands for the capture key pressed while the dialog is open. The form opens no
        // second dialog, and the capture goes ahead with the one answer.
        self->WMHotKey(TMainFrm::HotKeyId2); // pressed again while the dialog is open
        return Path("once.avi");
    };
    TMainFrm form(seams);
    self = &form;
    form.Action("Capture1")->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form.CaptureState(), TMainFrm::csRecording);
    StopCapture(form);
    ASSERT_TRUE(form.Recorder()->WaitForWorker(Deadline));
    EXPECT_EQ(Files->Snapshot(), QStringList({"open once.avi", "close"}));
}

// ---- The options window's pages inside the main form ----

TEST_F(MainFrmTest, OkWritesEveryPageAndTheDrawingWindowTakesItUp) {
    auto form = Make();
    form->Action("Configuration1")->trigger();
    // Page 2's width 9 and colour clPurple come back as DrawWidth2 and DrawColor2, and the drawing
    // window takes them up.
    TLayerPage* page = Child<TOptionsPages>(*form, "OptionsPages")->Page(2);
    page->Edit->setText("9");
    page->ColorBox->SetSelected(clPurple);
    const QString stamp = Path("stamp.png");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(stamp, "PNG"));
    // The stamp page's open dialog is replaced by a runner that picks the saved PNG, so
    // BtnAddClick adds it without a real dialog.
    Child<TOptionsPages>(*form, "OptionsPages")->Stamps->OpenPictureDialog1.Runner = [&](TFileOpenDialog& d) {
        d.FileName = stamp;
        return true;
    };
    Child<TOptionsPages>(*form, "OptionsPages")->Stamps->BtnAddClick();
    Child<THotKeyEdit>(*form, "HotKey1")->SetHotKey(TextToShortCut("Ctrl+F2"));
    Child<QPushButton>(*form, "OKBtn")->click();

    const TIniFile ini(IniFileName);
    EXPECT_EQ(ini.ReadString("Settings", "DrawWidth2", ""), "9");
    EXPECT_EQ(ini.ReadString("Settings", "DrawColor2", ""), "clPurple");
    EXPECT_EQ(ini.ReadString("Settings", "HotKey", ""), "Ctrl+F2");
    // Pages that were not touched are written too, with their defaults, as layer 5's font shows.
    EXPECT_EQ(ini.ReadString("Settings", "Font5", ""), "\"Times New Roman\";14;clBlack;Bold");
    EXPECT_EQ(ini.ReadString("Settings", "PictureDir", "?"), "");
    bool stamped = false;
    // The stamp may land in any of the entries Image0 to Image9; it is stored with ";1" after its
    // path.
    for (int i = 0; i < 10; ++i)
        stamped |= ini.ReadString("Settings", QStringLiteral("Image%1").arg(i), "") == stamp + ";1";
    EXPECT_TRUE(stamped);
    EXPECT_EQ(DrawFrm->GetLayerWidth(2), 9);
    EXPECT_EQ(DrawFrm->GetLayerColor(2), clPurple);
    EXPECT_EQ(Grabbed[TMainFrm::HotKeyId1], "Ctrl+F2");
    EXPECT_EQ(form->Action("Draw1")->text(), "&Annotate\tCtrl+F2");
}

TEST_F(MainFrmTest, CancelWritesNothingAndRegistersTheKeysInForceAgain) {
    auto form = Make(); // Shift+Ctrl+W is registered
    // Another hand changed the file meanwhile: the window shows its keys, but they are not in force.
    WriteSetting("HotKey", "Ctrl+F3");
    const QByteArray before = [&] {
        QFile f(IniFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    form->Action("Configuration1")->trigger();
    EXPECT_EQ(Child<THotKeyEdit>(*form, "HotKey1")->text(), "Ctrl+F3");
    Child<THotKeyEdit>(*form, "HotKey1")->SetHotKey(TextToShortCut("Alt+F4"));
    Child<TOptionsPages>(*form, "OptionsPages")->Page(1)->UpDown->SetPosition(20);
    Child<QCheckBox>(*form, "CheckBox3")->setChecked(true);
    Child<QPushButton>(*form, "CancelBtn")->click();
    QFile f(IniFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(Grabbed[TMainFrm::HotKeyId1], "Shift+Ctrl+W");
    EXPECT_EQ(Child<THotKeyEdit>(*form, "HotKey1")->text(), "Shift+Ctrl+W");
    // The autostart box was ticked and then cancelled, so no autostart entry may exist.
    EXPECT_FALSE(QFile::exists(TAutostart::EntryPath("Tavelin3")));
}

TEST_F(MainFrmTest, ASettingsFileThatCannotBeWrittenStillEndsInTheHotKeys) {
    auto form = Make();
    const QString saved = IniFileName;
    // A plain file named blocked cannot serve as a folder, so writing blocked/Tavelin.ini fails.
    // The error is reported in one box that names the path, and the keys chosen in the window are
    // still registered.
    QFile blocker(Path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IniFileName = Path("blocked/Tavelin.ini");
    form->Action("Configuration1")->trigger();
    EXPECT_TRUE(Grabbed.empty());
    Child<THotKeyEdit>(*form, "HotKey2")->SetHotKey(TextToShortCut("Ctrl+F7"));
    Child<QPushButton>(*form, "OKBtn")->click();
    // IniFileName is restored before any assertion can end the test, so later uses of it find the
    // real file again.
    IniFileName = saved;
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_TRUE(Messages[0].Text.contains("blocked")) << Messages[0].Text.toStdString();
    EXPECT_EQ(Grabbed.size(), 3u);
    EXPECT_EQ(Grabbed[TMainFrm::HotKeyId2], "Ctrl+F7");
}

TEST_F(MainFrmTest, TheDrawingWindowOpensTheOptionsOnThePageOfItsLayer) {
    auto form = Make();
    form->Action("Draw1")->trigger();
    ASSERT_TRUE(DrawFrm->IsShowing());
    // Layer 4 is current, and the test expects the options window to open on tab index 3. The tab
    // index and the modality are read inside the modal loop, before Cancel closes it.
    DrawFrm->SetCurrLayer(4);
    int page = -1;
    bool modal = false;
    QTimer::singleShot(0, form.get(), [&] {
        page = Child<QTabWidget>(*form, "PageControl1")->currentIndex();
        modal = form->isModal();
        Child<QPushButton>(*form, "CancelBtn")->click();
    });
    DrawFrm->findChild<QAction*>("Options1")->trigger();
    EXPECT_EQ(page, 3);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Grabbed.size(), 3u);
}
