// The page of twelve decoded frames, its thumbnails, and the zoom of the frame view.
#include "FrmMain.h"

#include "FrameDecodeThread.h"
#include "PageFrameFiller.h"
#include "PageGeometry.h"
#include "PaintBox.h"
#include "avi/AviReader.h"

#include <QAction>
#include <QComboBox>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <utility>

using namespace PageGeometry;

namespace {

// The reader fills one bitmap of its own, so a page keeps a copy. The copy goes into the memory the
// target already has when the sizes agree: fresh memory for a full-HD frame costs a page fault every
// 4 KiB, as much again as the copy itself.
void CopyFrame(const QImage* frame, QImage& target) {
    if (!frame) {
        target = QImage();
        return;
    }
    if (target.size() != frame->size() || target.format() != frame->format() || target.isNull() ||
        !target.isDetached()) {
        target = frame->copy();
        return;
    }
    const qsizetype rowBytes = std::min(frame->bytesPerLine(), target.bytesPerLine());
    for (int y = 0; y < frame->height(); ++y)
        std::memcpy(target.scanLine(y), frame->constScanLine(y), rowBytes);
}

} // namespace

QImage TFrmMain::Thumbnail(const QImage* frame) const {
    if (!frame || frame->isNull()) return QImage();
    const QSize size = ThumbnailSize(frame->size(), QSize(ThumbWidth, ThumbHeight));
    return frame->scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void TFrmMain::LoadPage(int first) {
    if (!FileOpen()) return;
    const int asked = first;
    first = PageStart(first, Edit.Count());
    // Full frames of the page before that are still on their way belong to no page now.
    DropPageFill();
    // Frames are decoded here only, or ahead of the page during playback: moving within the page,
    // zooming and repainting decode nothing. The thread is already on its way through the page that
    // playback comes to next, so waiting for it costs less than decoding those frames again here.
    if (AheadDecoder) TakeDecodedFrames(first, true);
    std::vector<int> cells;
    for (int i = 0; i < Cells && i <= Edit.Count() - 1; ++i) {
        const int32_t frame = Edit.FrameMap[first + i];
        const auto ahead = std::find_if(AheadFrames.begin(), AheadFrames.end(),
                                        [frame](const TAheadFrame& a) { return a.Frame == frame; });
        if (ahead != AheadFrames.end()) {
            // Shared, not copied: no one writes a decoded frame again (a drawing works on a copy),
            // and two positions of one frame show the same picture.
            PageBitmaps[i] = ahead->Bitmap;
            PageThumbs[i] = Thumbnail(&PageBitmaps[i]);
        } else {
            cells.push_back(i);
        }
    }
    AheadFrames.clear();
    // The page shows its first position, and then the one asked for when that was pulled back.
    DecodeCells(first, cells, asked - first >= 0 && asked - first < Cells ? asked - first : 0);
    PageFirst = first;
    PageSlot = 0;
    PaintBox1->update();
    GoToFrame(first);
}

void TFrmMain::DecodeCells(int first, const std::vector<int>& cells, int shown) {
    if (cells.empty()) return;
    // The page shows thumbnails; a full frame is needed only where the frame view shows it. Twelve
    // full-HD frames are a hundred megabytes written, more than the rest of a page turn together, so
    // this thread decodes each frame into its reader's own picture, which costs no copy, and scales
    // its thumbnail, copying out only the frames about to be shown; a second reader on a thread of
    // its own decodes the others into frames of their own, each taken when the window first needs it.
    if (!PageReader) {
        PageReader = std::make_unique<TAVIFile>();
        try {
            PageReader->OpenSameFileAs(*AviFile);
        } catch (const EAviException&) {
            PageReader.reset();
        }
    }
    auto here = [&](int cell) { return !PageReader || cell == 0 || cell == shown; };
    std::vector<int32_t> later;
    for (int cell : cells)
        if (!here(cell)) {
            PageFillIndex[cell] = later.size();
            later.push_back(Edit.FrameMap[first + cell]);
            // The frame of the page before goes now: its memory is not this page's.
            PageBitmaps[cell] = QImage();
        }
    if (!later.empty())
        PageFill = std::make_unique<TPageFrameFiller>(*PageReader, later, std::move(PageFill));
    for (int cell : cells) {
        const QImage* frame = AviFile->GetFrame(Edit.FrameMap[first + cell]);
        PageThumbs[cell] = Thumbnail(frame);
        if (here(cell)) CopyFrame(frame, PageBitmaps[cell]);
    }
}

void TFrmMain::TakePageFrame(int cell) {
    const std::optional<size_t> k = std::exchange(PageFillIndex[cell], std::nullopt);
    if (!k) return;
    // As long as a tick may wait for the thread that decodes ahead.
    QImage frame = PageFill->Take(*k, std::chrono::milliseconds(qMax(PlayInterval / 2, MinPagePatienceMs)));
    // The thread did not get to it, or it failed there: decoded here, as without the thread.
    if (frame.isNull()) CopyFrame(AviFile->GetFrame(PageFill->Frame(*k)), frame);
    PageBitmaps[cell] = std::move(frame);
    if (PageFill->AllTaken()) PageFill.reset();
}

void TFrmMain::TakePageFrames() {
    for (int cell = 0; cell < Cells; ++cell)
        TakePageFrame(cell);
}

void TFrmMain::DropPageFill() {
    // Not waited for: the next page's filler ends it, or the window's end does.
    if (PageFill) PageFill->Stop();
    PageFillIndex.fill(std::nullopt);
}

const QImage& TFrmMain::PageBitmap(int cell) {
    TakePageFrame(cell);
    return PageBitmaps[cell];
}

std::vector<int32_t> TFrmMain::PageFrames(int first) const {
    std::vector<int32_t> frames;
    for (int i = 0; i < Cells && first + i < Edit.Count(); ++i)
        frames.push_back(Edit.FrameMap[first + i]);
    return frames;
}

void TFrmMain::TakeDecodedFrames(int first, bool waitForPage) {
    const std::vector<int32_t> wanted = PageFrames(first);
    // Half a frame time for the thread to finish the page, then the page load decodes the rest.
    const std::chrono::milliseconds patience(qMax(PlayInterval / 2, MinPagePatienceMs));
    std::vector<TFrameDecodeThread::TFrame> finished =
        waitForPage ? AheadDecoder->TakeFinishedOf(wanted, patience) : AheadDecoder->TakeFinished();
    // Frames of any other page came too late for theirs: playback has gone past it.
    auto unwanted = [&wanted](int32_t frame) {
        return std::find(wanted.begin(), wanted.end(), frame) == wanted.end();
    };
    AheadFrames.erase(std::remove_if(AheadFrames.begin(), AheadFrames.end(),
                                     [&](const TAheadFrame& a) { return unwanted(a.Frame); }),
                      AheadFrames.end());
    for (TFrameDecodeThread::TFrame& f : finished)
        if (!f.Bitmap.isNull() && !unwanted(f.Frame)) AheadFrames.push_back({f.Frame, std::move(f.Bitmap)});
}

void TFrmMain::DecodeAhead() {
    if (!TimerEnabled || PlayInterval <= 0 || !FileOpen() || !Edit.HasCurrent()) return;
    const int count = Edit.Count();
    // Playback goes on to the next page, or round to the first one.
    const int next = PageFirst + Cells < count ? PageStart(PageFirst + Cells, count) : 0;
    if (next == PageFirst) return;
    if (!AheadDecoder) {
        // A decoder of its own on the same open file: the window's reader stays the GUI thread's.
        auto reader = std::make_unique<TAVIFile>();
        try {
            reader->OpenSameFileAs(*AviFile);
        } catch (const EAviException&) {
            // The page change then decodes its frames itself, as without the thread.
            return;
        }
        AheadDecoder = std::make_unique<TFrameDecodeThread>(std::move(reader));
    }
    TakeDecodedFrames(next, false);
    std::vector<int32_t> missing;
    for (int32_t frame : PageFrames(next))
        if (std::none_of(AheadFrames.begin(), AheadFrames.end(),
                         [frame](const TAheadFrame& a) { return a.Frame == frame; }) &&
            std::find(missing.begin(), missing.end(), frame) == missing.end())
            missing.push_back(frame);
    AheadDecoder->Request(std::move(missing));
}

void TFrmMain::EndDecodingAhead() {
    AheadDecoder.reset();
    AheadFrames.clear();
}

void TFrmMain::ForgetDecodedFrames() {
    EndDecodingAhead();
    // The page stays the file's until the next page load: its frames on their way are taken first.
    TakePageFrames();
    PageFill.reset();
    PageReader.reset();
}

QRect TFrmMain::ThumbCellRect(int cell) const {
    return CellRect(cell, QSize(ThumbWidth, ThumbHeight));
}

void TFrmMain::HighlightThumb(int cell, bool on) {
    // The frame is drawn with the page: the cell is painted again with or without it.
    (void)on;
    PaintBox1->update(ThumbCellRect(cell));
}

void TFrmMain::PaintBox1Paint(QPaintEvent* event) {
    if (!FileOpen() || !PaintBox1->isVisible()) return;
    QPainter p(PaintBox1);
    p.setClipRegion(event->region());
    const QPalette& palette = PaintBox1->palette();
    const QColor face = ToQColor(clBtnHighlight);
    const QColor shadow = ToQColor(clBtnShadow);
    const int textHeight = p.fontMetrics().height();
    const QSize box(ThumbWidth, ThumbHeight);
    // What is painted is taken out of the region left to paint, in cell order: a picture that reaches
    // below its cell (a thumbnail 100 high starts 15 down a 110-pixel cell) keeps its last rows,
    // since the next row's cells are filled around it.
    QRegion open = event->region();
    for (int i = 0; i < Cells && PageFirst + i < Edit.Count(); ++i) {
        const QRect cell = CellRect(i, box);
        if (cell.top() > height()) break;
        // Scaled once, at the page load: a repaint of the page copies only what shows.
        const QImage& thumb = PageThumbs[i];
        const QRect picture = thumb.isNull() ? QRect() : QRect(PicturePoint(i, box), thumb.size());
        // A cell repainted alone is still painted around the picture of the cell above.
        if (!open.intersects(cell) && !open.intersects(picture)) continue;
        p.save();
        p.setClipRegion(open);
        if (!picture.isNull()) {
            p.drawImage(picture.topLeft(), thumb);
            open -= picture;
            p.setClipRegion(open);
        }
        p.fillRect(cell, face);
        // A sunken edge: dark above and left, light below and right.
        p.setPen(shadow);
        p.drawLine(cell.topLeft(), cell.topRight());
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.setPen(face);
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.drawLine(cell.topRight(), cell.bottomRight());
        if (i == PageSlot) {
            p.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(QRectF(cell).adjusted(2, 2, -2, -2));
        }
        const QRect caption = CaptionRect(i, box, textHeight);
        const QString text = QStringLiteral("Frame %1").arg(PageFirst + i + 1);
        p.setPen(palette.color(QPalette::ButtonText));
        p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, caption.width()));
        p.restore();
        open -= cell;
    }
}

void TFrmMain::PaintBox1MouseDown(int x, int y) {
    const int cell = CellAt(QPoint(x, y), QSize(ThumbWidth, ThumbHeight));
    if (cell >= 0) GoToFrame(PageFirst + cell);
}

void TFrmMain::ComboBox1Change() {
    if (!FileOpen() || !Edit.HasCurrent()) return;
    const int zoom = ZoomTable[ComboBox1->currentIndex()];
    if (zoom != View->GetZoomPercent()) {
        // A drag stores its points at the zoom of its press: a new zoom waits for its end.
        if (View->Dragging()) {
            SetZoomIndex(static_cast<int>(
                std::find(ZoomTable.begin(), ZoomTable.end(), View->GetZoomPercent()) - ZoomTable.begin()));
            return;
        }
        // An open text entry stands where the old zoom put its step: it ends first.
        View->EndTextEntry();
    }
    View->ShowFrame(zoom);
}

void TFrmMain::ThumbnailsExecute() {
    QAction* thumbnails = Action(QStringLiteral("Thumbnails"));
    // Qt has toggled the check already, as the action's own check does.
    const bool shown = thumbnails->isChecked();
    Panel2->setVisible(shown);
    const QString hint = shown ? QStringLiteral("Hide thumbnails") : QStringLiteral("Show thumbnails");
    thumbnails->setToolTip(hint);
    thumbnails->setStatusTip(hint);
    thumbnails->setText(hint);
}
