#pragma once

#include "editor/FrameView.h"
#include "editor/FrmMain.h"
#include "platform/widgets/MessageHandlerScope.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "platform/x11/ShortCut.h"

#include <QAction>
#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>

// How tests reach what Framory's main window keeps to itself: its frame view and its widgets by their
// names, its commands through its actions.
namespace FrmMainReach {

inline TFrameView& View(const TFrmMain& form) {
    return *form.findChild<TFrameView*>(QStringLiteral("FrameView"), Qt::FindDirectChildrenOnly);
}

// The window's widget, menu or timer of that name.
template <class T> T* Part(const TFrmMain& form, const char* name) {
    T* part = form.findChild<T*>(QString::fromLatin1(name));
    if (!part) ADD_FAILURE() << "no part named " << name;
    return part;
}

// Runs the window's update handlers as a key press does before its shortcut is matched, so that the
// enabled state of its actions is current.
inline void UpdateActions(TFrmMain& form) {
    emit TShortCutDispatcher::Instance().BeforeDispatch(&form);
}

// Runs the command of the named action as its trigger does, also while the action is disabled: what a
// test examines there is the command's own guard.
inline void Command(TFrmMain& form, const char* name) {
    QAction* action = form.Action(QString::fromLatin1(name));
    if (!action) {
        ADD_FAILURE() << "no action named " << name;
        return;
    }
    emit action->triggered(action->isChecked());
}

// Inserts copies of the current position as "Duplicate frame..." does, its question answered with
// the number.
inline void InsertCopies(TFrmMain& form, int copies) {
    const auto question = form.Seams.InputQuery;
    form.Seams.InputQuery = [copies](const QString&, const QString&, QString& value) {
        value = QString::number(copies);
        return true;
    };
    Command(form, "Duplicateframe1");
    form.Seams.InputQuery = question;
}

// Runs the zoom box's handler as a choice in the box does, at the box's current index.
inline void ZoomChosen(TFrmMain& form) {
    QComboBox* box = Part<QComboBox>(form, "ComboBox1");
    emit box->activated(box->currentIndex());
}

// A tick of the playback timer.
inline void Tick(TFrmMain& form) {
    EXPECT_TRUE(QMetaObject::invokeMethod(Part<QTimer>(form, "Timer1"), "timeout", Qt::DirectConnection));
}

// Starts a drag on the frame view that makes no step, so that the list and its modified mark stay as
// they are: the selection of "Save partial", its question answered OK.
inline void StartStepFreeDrag(TFrmMain& form) {
    TMessageHandlerScope ok([](TMessageRequest&) { return int(mrOk); });
    Command(form, "Savepartial1");
    View(form).PaintBox2MouseDown(mbLeft, ssLeft, 1, 1);
    EXPECT_TRUE(View(form).Dragging());
}

// Ends that drag as Esc does.
inline void EndStepFreeDrag(TFrmMain& form) {
    View(form).FormKeyDown(VKey::Esc);
    EXPECT_FALSE(View(form).Dragging());
}

} // namespace FrmMainReach
