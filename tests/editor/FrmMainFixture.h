/*
 * A shared base for main-window tests. A static temporary folder holds five solid-colour
 * recordings that are written once. Each test gets its own folder for the settings file and a
 * message handler that records every request and returns Answer. Helpers build a window, open a
 * file through the open-dialog handler, and read settings, messages and action states.
 */
#pragma once

#include "editor/FrmMain.h"
#include "editor/PaintBox.h"
#include "platform/IniFile.h"
#include "platform/widgets/MessageHandlerScope.h"
#include "support/FrmMainReach.h"
#include "support/SolidRecording.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace FrmMainReach;

// A main window on a settings file of its own, with every message box answered by the test and
// recorded. The recordings are made once for all tests.
class FrmMainFixture : public ::testing::Test {
protected:
    // Static, so the folder and its recordings outlive every test and go away only at program
    // exit.
    static inline std::unique_ptr<QTemporaryDir> Files;

    static void SetUpTestSuite() {
        // The guard keeps the recordings from being written again if the suite setup runs more
        // than once.
        if (Files) return;
        Files = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(WriteSolidRecording(Recording(30), QSize(64, 48), 10, 30));
        ASSERT_TRUE(WriteSolidRecording(Recording(40), QSize(64, 48), 10, 40));
        ASSERT_TRUE(WriteSolidRecording(Recording(20), QSize(64, 48), 10, 20));
        ASSERT_TRUE(WriteSolidRecording(Recording(5), QSize(640, 480), 10, 5));
        ASSERT_TRUE(WriteSolidRecording(Recording(0), QSize(64, 48), 10, 0));
    }
    // A recording of count solid-colour frames (64 x 48, 5 frames at 640 x 480) at 10 frames a second.
    static QString Recording(int count) { return Files->filePath(QStringLiteral("rec%1.avi").arg(count)); }

    QTemporaryDir Dir;
    std::vector<TMessageRequest> Messages;
    int Answer = mrOk;
    // Declared after Messages and Answer, so both exist before any message reaches the handler.
    TMessageHandlerScope Scope{[this](TMessageRequest& request) {
        Messages.push_back(request);
        return Answer;
    }};

    QString IniPath() const { return Dir.path() + "/Framory.ini"; }
    void WriteIni(const QByteArray& text) const {
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QString Setting(const QString& key) const {
        return TIniFile(IniPath()).ReadString(QStringLiteral("AviSettings"), key, QStringLiteral("<none>"));
    }

    // The per-test folder itself serves as the program folder.
    std::unique_ptr<TFrmMain> MakeForm(const QStringList& arguments = {}) {
        return std::make_unique<TFrmMain>(IniPath(), Dir.path() + "/", arguments);
    }
    std::unique_ptr<TFrmMain> OpenForm(const QString& file) {
        auto form = MakeForm();
        Open(*form, file);
        return form;
    }
    // Sets the open dialog's file name and calls its accept handler directly, so no dialog is
    // shown. UpdateActions then refreshes the enabled states for the opened file.
    static void Open(TFrmMain& form, const QString& file) {
        form.OpenDialog.FileName = file;
        form.FileOpen1Accept();
        UpdateActions(form);
    }
    QStringList MessageTexts() const {
        QStringList texts;
        for (const TMessageRequest& m : Messages)
            texts << m.Text;
        return texts;
    }
    static bool Enabled(const TFrmMain& form, const char* action) {
        return form.Action(QString::fromLatin1(action))->isEnabled();
    }
    // The colour at the middle of the current frame in the frame view.
    static QRgb ViewCentre(TFrmMain& form) {
        // The centre is taken in frame pixels: a 64 × 48 frame gives (32, 24).
        const QImage& frame = form.PageBitmap(form.GetPageSlot());
        const QPoint centre(frame.width() / 2, frame.height() / 2);
        return View(form).RenderView(QRect(centre, QSize(1, 1))).pixel(0, 0);
    }
};
