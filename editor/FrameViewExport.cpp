// The current frame as a picture: saved to a file, copied to the clipboard, or a dragged part of the
// view saved.
#include "FrameView.h"

#include "EditList.h"
#include "PaintBox.h"
#include "cursors/CursorTable.h"
#include "dialogs/ImageSaveDialog.h"
#include "model/DrawSteps.h"
#include "model/StepScaling.h"
#include "platform/picture/ImageSave.h"
#include "platform/widgets/MessageDlg.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "platform/x11/ShortCut.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

void TFrameView::CreateFrameExportActions() {
    auto action = [this](const char* name, const char* caption, const char* shortCut,
                         std::function<void()> handler) {
        QAction* a =
            Owner.NewAction(QString::fromLatin1(name), QString::fromLatin1(caption), {}, std::move(handler));
        SetActionShortCut(a, TextToShortCut(QString::fromLatin1(shortCut)));
        return a;
    };
    action("MenuItem2", "&Save frame...", "Ctrl+S", [this] { MenuItem2Click(); });
    action("Copyscreenshot1", "Copy fra&me", "Ctrl+K", [this] { Copyscreenshot1Click(); });
    action("Savepartial1", "Save partial", "Ctrl+P", [this] { Savepartial1Click(); });
}

QImage TFrameView::FramePicture() {
    if (!FileOpen() || !Edit.HasCurrent()) return {};
    QImage picture = Owner.CurrentFrame().convertToFormat(QImage::Format_RGB32);
    Canvas canvas(picture);
    canvas.Brush.Style = TBrushStyle::bsClear;
    const TDrawSteps& steps = Edit.CurrentSteps();
    std::exception_ptr failure;
    for (int i = 0; i <= Edit.StepPos && i < steps.Count(); ++i) {
        // A stamp that cannot be drawn leaves the others in the picture; the export reports it once.
        try {
            steps.GetItem(i)->DrawScaled(canvas, TStepScaling(100));
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) ShowException(failure, Window);
    return picture;
}

void TFrameView::MenuItem2Click() {
    EndTextEntry();
    // Without a file the page bitmaps hold nothing of the current frame.
    if (!FileOpen() || !Edit.HasCurrent()) return;
    const QString file = AnnotationSeams.RunSaveDialog ? AnnotationSeams.RunSaveDialog(Owner.GetSavePath())
                                                       : ImageSaveDialog::Run(Window, Owner.GetSavePath());
    if (file.isEmpty()) return;
    SaveImage(FramePicture(), file);
}

void TFrameView::Copyscreenshot1Click() {
    EndTextEntry();
    if (!FileOpen() || !Edit.HasCurrent()) return;
    QGuiApplication::clipboard()->setImage(FramePicture());
}

void TFrameView::Savepartial1Click() {
    EndTextEntry();
    if (!FileOpen() || !Edit.HasCurrent() || Dragging()) return;
    if (MessageDlg(QStringLiteral("Click OK to close this box then click and drag the left mouse button to "
                                  "select the area to save.\r\nClick Cancel to cancel saving"),
                   mtConfirmation, mbOKCancel, Window) != mrOk)
        return;
    SavePartial = true;
    TCursorTable::Screen().Show(PaintBox2, crDefault);
}

void TFrameView::SelectionUp() {
    const QImage bitmap = FrameTools->ReleaseSelection();
    SavePartial = false;
    TCursorTable::Screen().Show(PaintBox2, Tool + 1);
    EndFrameDrag();
    // A click, or a frame too thin to hold a pixel, selects nothing to save.
    if (bitmap.isNull()) return;
    // The dialog has closed when it returns: nothing to wait for.
    const QString file = AnnotationSeams.RunSaveDialog ? AnnotationSeams.RunSaveDialog(Owner.GetSavePath())
                                                       : ImageSaveDialog::Run(Window, Owner.GetSavePath());
    if (file.isEmpty() || !ImageSaveDialog::ConfirmOverwrite(file, Window)) return;
    SaveImage(bitmap, file);
}

void TFrameView::FormKeyDown(int key) {
    if (key != VKey::Esc || !SavePartial) return;
    SavePartial = false;
    // A selection drag under way ends with the mode: its frame wiped, the pen given back.
    if (Dragging() && FrameTools->Kind() == TMouseTools::TDragKind::Selection) {
        FrameTools->CancelSelection();
        EndFrameDrag();
    }
    TCursorTable::Screen().Show(PaintBox2, Tool + 1);
}
