// Saving and copying the annotated screen, whole or a dragged part of it.
#include "Draw.h"

#include "dialogs/ImageSaveDialog.h"
#include "platform/picture/ImageSave.h"
#include "platform/widgets/MessageDlg.h"

#include <QClipboard>
#include <QGuiApplication>

// Copies the background snapshot and gives the copy's canvas the window canvas's pen, brush, font
// and background mode before the steps are painted onto it.
QImage TDrawFrm::AnnotatedScreenImage() {
    // Painted afresh from the snapshot: no rubber band, hidden layer or text box can get into it.
    QImage image = Background.copy();
    Canvas canvas(image);
    canvas.Pen = WindowCanvas->Pen;
    canvas.Brush = WindowCanvas->Brush;
    canvas.Font = WindowCanvas->Font;
    canvas.BkMode = WindowCanvas->BkMode;
    PaintSteps(canvas, true);
    return image;
}

QString TDrawFrm::AskSaveFile() {
    // When a RunSaveDialog seam is set, it replaces the save dialog and gets the same title,
    // filter, suffix and start folder.
    if (Seams.RunSaveDialog)
        return Seams.RunSaveDialog(ImageSaveDialog::Title, ImageSaveDialog::Filter, ImageSaveDialog::Suffix,
                                   SavePath);
    return ImageSaveDialog::Run(this, SavePath);
}

void TDrawFrm::Save1Click() {
    EndTextEntry();
    const QString file = AskSaveFile();
    // An empty name means the dialog was cancelled; like a refused overwrite, it leaves both the
    // file and Modified as they were.
    if (file.isEmpty() || !ImageSaveDialog::ConfirmOverwrite(file, this)) return;
    SaveImage(AnnotatedScreenImage(), file);
    // Only the whole-screen save clears Modified; a partial save through PartialImage leaves it
    // set.
    Modified = false;
}

void TDrawFrm::Copyscreenshot1Click() {
    EndTextEntry();
    QGuiApplication::clipboard()->setImage(AnnotatedScreenImage());
}

void TDrawFrm::Savepartial1Click() {
    EndTextEntry();
    // This only sets the flag: the next left press starts a selection drag instead of a step, and
    // its release hands the image to PartialImage.
    if (MessageDlg(QStringLiteral("Click OK to close this box then click and drag the left mouse button to "
                                  "select the area to save.\rClick Cancel to cancel save"),
                   mtInformation, mbOKCancel, this) == mrOk)
        SavePartial = true;
}

void TDrawFrm::Copypartial1Click() {
    EndTextEntry();
    if (MessageDlg(QStringLiteral("Click OK to close this box then click and drag the left mouse button to "
                                  "select the area to copy.\rClick Cancel to cancel copy"),
                   mtInformation, mbOKCancel, this) == mrOk)
        CopyPartial = true;
}

void TDrawFrm::PartialImage(const QImage& bitmap, bool save) {
    // save is SavePartial as it was read at the release; when it is false the image goes to the
    // clipboard.
    if (save) {
        const QString file = AskSaveFile();
        if (file.isEmpty() || !ImageSaveDialog::ConfirmOverwrite(file, this)) return;
        SaveImage(bitmap, file);
        return;
    }
    QGuiApplication::clipboard()->setImage(bitmap);
}
