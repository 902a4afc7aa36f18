/*
 * Checks the window's screenshot commands against a fresh paint of the snapshot and the visible
 * layers' steps. The save dialog is replaced by a seam that logs its arguments and returns Chosen.
 * Each test sets Chosen, triggers Save1, Copyscreenshot1, Savepartial1 or Copypartial1, and then
 * reads the written file, the clipboard or the collected messages. Set-up leaves a stroke in layer
 * 1 and a rectangle in layer 2, and the layer and partial tests rely on both.
 */
#include "DrawFrmFixture.h"

#include "model/DrawSteps.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>

namespace {

class DrawFrmScreenshots : public DrawFrmFixture {
protected:
    std::unique_ptr<TDrawFrm> Form;
    QString Chosen;
    QStringList Dialogs;

    void SetUp() override {
        DrawFrmFixture::SetUp();
        // The save dialog opens in this folder, which is why every logged dialog call ends in
        // /shots.
        WriteIni("[Settings]\nSavePath=/shots\n");
        QImage desktop(ScreenWidth(), ScreenHeight(), QImage::Format_RGB32);
        for (int y = 0; y < desktop.height(); ++y)
            for (int x = 0; x < desktop.width(); ++x)
                desktop.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        Form = MakeForm(desktop);
        // Each call is logged as title|filter|suffix|folder and answered with whatever Chosen
        // holds at call time, so an empty Chosen acts as a cancelled dialog.
        Form->Seams.RunSaveDialog = [this](const QString& title, const QString& filter, const QString& suffix,
                                           const QString& folder) {
            Dialogs << title + "|" + filter + "|" + suffix + "|" + folder;
            return Chosen;
        };
        Form->Annotate();
        QApplication::processEvents();
        // Something in two layers.
        Form->FormMouseDown(mbLeft, ssLeft, 10, 10);
        Form->FormMouseMove(ssLeft, 200, 100);
        Form->FormMouseUp(mbLeft, 0, 200, 100);
        // The freehand stroke from (10,10) to (200,100) is already in layer 1; switching to
        // ALayer2 puts the rectangle from (300,300) to (350,340) into layer 2.
        Find(*Form, "ALayer2")->trigger();
        Find(*Form, "Rectangle")->trigger();
        Form->FormMouseDown(mbLeft, ssLeft, 300, 300);
        Form->FormMouseUp(mbLeft, ssCtrl, 350, 340);
    }
    // Four bytes cover every header checked here; a file that cannot be opened gives an empty
    // array, which fails every startsWith check below.
    static QByteArray Head(const QString& file) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.read(4);
    }
};

} // namespace

TEST_F(DrawFrmScreenshots, ASavedScreenshotIsAFreshPaintInTheFormatTheExtensionNames) {
    Chosen = Dir.path() + "/shot.png";
    Find(*Form, "Save1")->trigger();
    ASSERT_EQ(Dialogs.size(), 1);
    // The filter alternates description and pattern, jpg is the default suffix, and /shots comes
    // from SavePath.
    EXPECT_EQ(Dialogs[0],
              QStringLiteral("Save current image|JPeg files (*.jpg)|*.jpg|Bitmap files (*.bmp)|*.bmp|"
                             "Png files (*.png)|*.png|Gif files (*.gif)|*.gif|jpg|/shots"));
    // A full save counts as saving the work, so the changed flag is cleared.
    EXPECT_FALSE(Form->GetModified());
    const QImage saved(Chosen);
    EXPECT_EQ(saved.size(), QSize(ScreenWidth(), ScreenHeight()));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), Form->AnnotatedScreenImage());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), Form->Surface());

    // Each case pairs a file name with the bytes the written file must begin with: .JPG is
    // recognised whatever its letter case, while .jpeg and a bare name both expect the same
    // header.
    struct Case {
        const char* Name;
        QByteArray Magic;
    } cases[] = {{"shot.JPG", QByteArray("\xFF\xD8\xFF", 3)},
                 {"shot.jpeg", "BM"},
                 {"shot", "BM"},
                 {"shot.gif", "GIF8"}};
    for (const Case& c : cases) {
        Chosen = Dir.path() + "/" + c.Name;
        Find(*Form, "Save1")->trigger();
        EXPECT_TRUE(Head(Chosen).startsWith(c.Magic)) << c.Name;
    }
    // JPEG keeps the picture, within its losses.
    const QImage jpeg = QImage(Dir.path() + "/shot.JPG").convertToFormat(QImage::Format_RGB32);
    const QImage truth = Form->AnnotatedScreenImage();
    ASSERT_EQ(jpeg.size(), truth.size());
    // This is the mean absolute green difference over every seventh pixel in each direction, and
    // it must stay under 8. The divisor (width/7+1)*(height/7+1) is the sample count, exact unless
    // a side is a multiple of 7.
    double error = 0;
    for (int y = 0; y < truth.height(); y += 7)
        for (int x = 0; x < truth.width(); x += 7)
            error += std::abs(qGreen(jpeg.pixel(x, y)) - qGreen(truth.pixel(x, y)));
    EXPECT_LT(error / ((truth.width() / 7 + 1) * (truth.height() / 7 + 1)), 8.0);
}

TEST_F(DrawFrmScreenshots, AnExistingFileIsOverwrittenOnlyOnYes) {
    Chosen = Dir.path() + "/old.png";
    QFile old(Chosen);
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();
    // With No as the reply, the confirmation box comes once, the old three bytes stay and the flag
    // stays set.
    Answer = mrNo;
    Find(*Form, "Save1")->trigger();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("File already exists. Overwrite?"));
    EXPECT_EQ(Messages[0].Caption, QStringLiteral("Confirm"));
    EXPECT_EQ(Messages[0].Buttons, mbYesNo);
    EXPECT_EQ(Head(Chosen), QByteArray("old"));
    EXPECT_TRUE(Form->GetModified());
    // Cancelling the dialog writes nothing either.
    Chosen.clear();
    Find(*Form, "Save1")->trigger();
    EXPECT_TRUE(Form->GetModified());
    Chosen = Dir.path() + "/old.png";
    // Only after Yes is the file replaced; it then starts with the PNG signature and the changed
    // flag is cleared.
    Answer = mrYes;
    Find(*Form, "Save1")->trigger();
    EXPECT_TRUE(Head(Chosen).startsWith("\x89PNG"));
    EXPECT_FALSE(Form->GetModified());
}

TEST_F(DrawFrmScreenshots, AFailedSaveIsReportedAndKeepsTheChangedFlag) {
    // A folder that does not exist makes the write fail.
    Chosen = Dir.path() + "/no/such/folder/shot.png";
    Find(*Form, "Save1")->trigger();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_EQ(Messages[0].Parent, Form.get());
    EXPECT_TRUE(Form->GetModified());
    // The window is not left busy after the failure.
    EXPECT_FALSE(Form->GetBusy());
}

TEST_F(DrawFrmScreenshots, HiddenLayersRubberBandsAndTheTextBoxStayOutOfTheImage) {
    const QImage both = Form->AnnotatedScreenImage();
    // Layer21 toggles layer 2, as the second trigger below shows. (320,320) lies inside the
    // rectangle's frame, so with the layer hidden it shows the snapshot's pixel.
    Find(*Form, "Layer21")->trigger();
    const QImage withoutLayer2 = Form->AnnotatedScreenImage();
    EXPECT_NE(withoutLayer2, both);
    EXPECT_EQ(PixelAt(withoutLayer2, 320, 320), PixelAt(Form->GetBackground(), 320, 320));
    Find(*Form, "Layer21")->trigger();
    // A rubber band on the screen is not in the copy.
    Find(*Form, "Line")->trigger();
    Form->FormMouseDown(mbLeft, ssLeft, 500, 500);
    Form->FormMouseMove(ssLeft, 600, 550);
    // The copy is taken while the line's rubber band is on screen: the clipboard holds the image
    // without it, and Surface differs from that image because it still shows the band.
    Find(*Form, "Copyscreenshot1")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), both);
    EXPECT_NE(Form->Surface(), both);
    Form->FormMouseUp(mbLeft, 0, 600, 550);
    // Releasing finishes the line as a step, and Undo takes it back so that both is again the
    // expected picture.
    Find(*Form, "Undo")->trigger();
    // An open text entry is ended first: its text is in the image, its box is not.
    Find(*Form, "Text")->trigger();
    Form->FormMouseDown(mbLeft, ssLeft, 400, 200);
    Form->FormMouseUp(mbLeft, 0, 400, 200);
    EntryEdit(*Form)->setText("Typed");
    // Copying with the entry open ends the entry first, so the typed text becomes a step inside
    // the copy.
    Find(*Form, "Copyscreenshot1")->trigger();
    EXPECT_FALSE(Form->TextEntryOpen());
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, Form->AnnotatedScreenImage());
    EXPECT_NE(copied, both);
    EXPECT_EQ(Form->GetModified(), true) << "copying changes nothing";
}

TEST_F(DrawFrmScreenshots, APartialSaveWritesTheInsideOfTheFrame) {
    Answer = mrOk;
    // Savepartial1 only arms a selection after its information box; nothing is written until a
    // frame is dragged.
    Find(*Form, "Savepartial1")->trigger();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text,
              QStringLiteral("Click OK to close this box then click and drag the left mouse button "
                             "to select the area to save.\rClick Cancel to cancel save"));
    EXPECT_EQ(Messages[0].Type, mtInformation);
    // Both pending: the selection is saved, and both end.
    Find(*Form, "Copypartial1")->trigger();
    EXPECT_EQ(Messages[1].Text,
              QStringLiteral("Click OK to close this box then click and drag the left mouse button "
                             "to select the area to copy.\rClick Cancel to cancel copy"));
    Chosen = Dir.path() + "/part.bmp";
    // The frame from (290,290) to (360,350) is 70 by 60, and its inside, one pixel in from each
    // edge, is 68 by 58 starting at (291,291).
    Form->FormMouseDown(mbLeft, ssLeft, 290, 290);
    Form->FormMouseMove(ssLeft, 360, 350);
    Form->FormMouseUp(mbLeft, 0, 360, 350);
    EXPECT_FALSE(Form->GetSavePartial());
    EXPECT_FALSE(Form->GetCopyPartial());
    const QImage part(Chosen);
    EXPECT_EQ(part.size(), QSize(68, 58));
    EXPECT_EQ(part.convertToFormat(QImage::Format_RGB32),
              Form->AnnotatedScreenImage().copy(291, 291, 68, 58));
    EXPECT_TRUE(Form->GetModified()) << "a partial save is no screenshot save";
    // Cancel in the information box leaves no selection pending.
    Answer = mrCancel;
    Find(*Form, "Copypartial1")->trigger();
    EXPECT_FALSE(Form->GetCopyPartial());
}
