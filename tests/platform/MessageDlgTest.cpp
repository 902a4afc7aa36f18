/*
 * Checks the message dialog routines, which build a TMessageRequest and hand it to the installed
 * handler; the handler's return value becomes their result. TCapture installs such a handler for
 * one test through TMessageHandlerScope. Without one, a real QMessageBox is shown. Those tests
 * find it with OpenMessageBox from a zero-delay timer that fires inside the box's own event loop,
 * then read it and click a button. MessageDisplayText turns each carriage return, alone or before
 * a newline, into one newline.
 */
#include "platform/Exceptions.h"
#include "platform/widgets/MessageHandlerScope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// Records every message dialog instead of showing it, and answers with a fixed result.
struct TCapture {
    // The handler copies each request and notes the thread it ran on before answering. Scope is
    // declared last, so it is built after the vectors it writes into and destroyed before them.
    explicit TCapture(int answer = mrOk)
        : Scope([this, answer](TMessageRequest& r) {
              Requests.push_back(r);
              Threads.push_back(QThread::currentThread());
              return answer;
          }) {}
    std::vector<TMessageRequest> Requests;
    std::vector<QThread*> Threads;
    TMessageHandlerScope Scope;
};

QMessageBox* OpenMessageBox() {
    // Returns the first visible message box among the top-level widgets, or null when none is
    // open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

} // namespace

TEST(MessageText, CarriageReturnsBreakLinesOnce) {
    const struct {
        const char* In;
        const char* Shown;
    } cases[] = {
        {"Font size less than minimum.\r\nUsing 4 as font size",
         "Font size less than minimum.\nUsing 4 as font size"},
        {"Maximum of 10 images loaded\rReplace or Delete images to continue",
         "Maximum of 10 images loaded\nReplace or Delete images to continue"},
        {"a\r\rb", "a\n\nb"},
        {"a\n\r\nb", "a\n\nb"},
        {"plain", "plain"},
        {"\r\n", "\n"},
    };
    // A lone carriage return, a CR-LF pair, and the CR of LF-CR-LF each give one newline, so
    // "a\n\r\nb" keeps two line breaks, not three.
    for (const auto& c : cases)
        EXPECT_EQ(MessageDisplayText(QString::fromLatin1(c.In)), QString::fromLatin1(c.Shown)) << c.In;
}

TEST(MessageDlg, HandsTheRequestToTheHandlerAndReturnsItsAnswer) {
    TCapture capture(mrNo);
    QWidget owner;
    // mtConfirmation with no caption given is captioned "Confirm", and both calls return the
    // handler's mrNo.
    EXPECT_EQ(MessageDlg("File already exists. Overwrite?", mtConfirmation, mbYesNo, &owner), mrNo);
    EXPECT_EQ(ApplicationMessageBox("Picture format not supported or invalid image file", "Tavelin error",
                                    mtError, mbOK),
              mrNo);
    ASSERT_EQ(capture.Requests.size(), 2u);
    const TMessageRequest& question = capture.Requests[0];
    EXPECT_EQ(question.Text, QStringLiteral("File already exists. Overwrite?"));
    EXPECT_EQ(question.Caption, QStringLiteral("Confirm"));
    EXPECT_EQ(question.Type, mtConfirmation);
    EXPECT_EQ(question.Buttons, mbYesNo);
    EXPECT_EQ(question.Parent, &owner);
    EXPECT_EQ(capture.Requests[1].Caption, QStringLiteral("Tavelin error"));
    EXPECT_EQ(MessageCaption(mtError), QStringLiteral("Error"));
    EXPECT_EQ(MessageCaption(mtWarning), QStringLiteral("Warning"));
    EXPECT_EQ(MessageCaption(mtInformation), QStringLiteral("Information"));
    // mtCustom takes Qt's application display name as its caption.
    EXPECT_EQ(MessageCaption(mtCustom), QGuiApplication::applicationDisplayName());
}

TEST(MessageDlg, DefaultBoxShowsPlainTextWithOneBreakPerReturnAboveItsOwner) {
    QWidget owner;
    // Showing the owner gives it a window handle; otherwise the transient-parent comparison could
    // pass with two nulls.
    owner.show();
    QString shownText, shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> shownButtons;
    QMessageBox::StandardButton escape = QMessageBox::NoButton, defaultButton = QMessageBox::NoButton;
    QWindow* transientParent = nullptr;
    bool found = false;
    // The timer fires inside the modal box's event loop, records what the box shows and answers
    // No. found stays false if no box was open then.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = OpenMessageBox();
        if (!box) return;
        found = true;
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        for (QAbstractButton* b : box->buttons())
            shownButtons.push_back(box->standardButton(b));
        escape = box->standardButton(box->escapeButton());
        defaultButton = box->standardButton(box->defaultButton());
        transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        box->button(QMessageBox::No)->click();
    });
    const int result =
        MessageDlg("AVI file was modified.\r\n<b>Save?</b>\rNow", mtConfirmation, mbYesNoCancel, &owner);
    ASSERT_TRUE(found);
    EXPECT_EQ(result, mrNo);
    // Both carriage-return forms became one newline each, and the markup was kept as written.
    EXPECT_EQ(shownText, QStringLiteral("AVI file was modified.\n<b>Save?</b>\nNow"));
    EXPECT_EQ(shownTitle, QStringLiteral("Confirm"));
    EXPECT_EQ(shownIcon, QMessageBox::Question);
    EXPECT_EQ(shownButtons.size(), 3u);
    // With Yes, No and Cancel, Yes is the default button and Escape answers Cancel.
    EXPECT_EQ(defaultButton, QMessageBox::Yes);
    EXPECT_EQ(escape, QMessageBox::Cancel);
    EXPECT_EQ(transientParent, owner.windowHandle());
}

TEST(MessageDlg, DefaultBoxHandsBackTheCheckBox) {
    TMessageRequest request;
    request.Text = "If you close now, all changes will be lost. Confirm closing?";
    request.Caption = "Confirm exit";
    request.Type = mtConfirmation;
    request.Buttons = mbYesNo;
    request.CheckBoxCaption = "Don't show this dialog again";
    QTimer::singleShot(0, [] {
        QMessageBox* box = OpenMessageBox();
        if (!box || !box->checkBox()) return;
        box->checkBox()->setChecked(true);
        box->button(QMessageBox::Yes)->click();
    });
    // The box's check box state is written back into the request.
    EXPECT_EQ(ShowMessageRequest(request), mrYes);
    EXPECT_TRUE(request.Checked);
}

TEST(MessageDlg, OffTheGuiThreadTheBoxIsHandedOverWithoutWaiting) {
    TCapture capture;
    int result = -1;
    // From a worker thread, MessageDlg returns mrNone at once, and the request is carried over to
    // the GUI thread's event loop.
    std::thread worker([&] { result = MessageDlg("Error recording video: disk full", mtError, mbOK); });
    worker.join(); // would never return if the worker waited for the GUI thread
    EXPECT_EQ(result, mrNone);
    QElapsedTimer timer;
    timer.start();
    // Pumps the GUI thread's events for up to five seconds, until the handed-over request reaches
    // the handler.
    while (capture.Requests.empty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_EQ(capture.Requests.size(), 1u);
    EXPECT_EQ(capture.Requests[0].Text, QStringLiteral("Error recording video: disk full"));
    // The handler ran on the application's own thread, not on the worker's.
    EXPECT_EQ(capture.Threads[0], QApplication::instance()->thread());
}

TEST(ShowException, ShowsTheErrorsOwnMessage) {
    TCapture capture;
    auto report = [](auto thrown) {
        try {
            thrown();
        } catch (...) {
            // ShowException takes the current exception as a std::exception_ptr, so one call
            // covers the program's own, standard and non-class exceptions.
            ShowException(std::current_exception());
        }
    };
    report([] { throw EConvertError("'abc' is not a valid boolean value"); });
    report([] { throw std::runtime_error("Invalid image file"); });
    report([] { throw 42; });
    ASSERT_EQ(capture.Requests.size(), 3u);
    EXPECT_EQ(capture.Requests[0].Text, QStringLiteral("'abc' is not a valid boolean value"));
    EXPECT_EQ(capture.Requests[0].Type, mtError);
    EXPECT_EQ(capture.Requests[0].Buttons, mbOK);
    // Type, buttons and caption are fixed: an error box with OK, captioned with the application
    // name here.
    EXPECT_EQ(capture.Requests[0].Caption, QCoreApplication::applicationName());
    EXPECT_EQ(capture.Requests[1].Text, QStringLiteral("Invalid image file"));
    // A thrown int has no message of its own, yet the request still carries some text.
    EXPECT_FALSE(capture.Requests[2].Text.isEmpty());
}

TEST(ShowException, IsCaptionedWithTheProgramsTitleNotQtsDisplayName) {
    TCapture capture;
    const QString displayName = QGuiApplication::applicationDisplayName();
    // The display name is changed, so a caption taken from it would show "Something else".
    QGuiApplication::setApplicationDisplayName("Something else");
    SetApplicationTitle("Tavelin annotation");
    RunGuarded([] { throw std::runtime_error("Invalid image file"); });
    EXPECT_EQ(MessageCaption(mtCustom), "Tavelin annotation");
    SetApplicationTitle("Tavelin");
    RunGuarded([] { throw std::runtime_error("Invalid image file"); });
    // Puts back the display name this test changed.
    QGuiApplication::setApplicationDisplayName(displayName);
    ASSERT_EQ(capture.Requests.size(), 2u);
    EXPECT_EQ(capture.Requests[0].Caption, "Tavelin annotation");
    EXPECT_EQ(capture.Requests[1].Caption, "Tavelin");
}

TEST(RunGuarded, ReportsAndStopsTheError) {
    TCapture capture;
    int after = 0;
    // RunGuarded returns true when the callable finishes. When the callable throws, it reports the
    // message and returns false. The statement after the throw never runs, so after stays at 1.
    EXPECT_TRUE(RunGuarded([&] { ++after; }));
    EXPECT_FALSE(RunGuarded([&] {
        throw EFOpenError("Cannot open file");
        ++after;
    }));
    EXPECT_EQ(after, 1);
    ASSERT_EQ(capture.Requests.size(), 1u);
    EXPECT_EQ(capture.Requests[0].Text, QStringLiteral("Cannot open file"));
}
