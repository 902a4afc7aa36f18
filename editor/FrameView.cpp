// The frame view's creation, its zoom, what a file's opening and closing do to it, and its paint.
#include "FrameView.h"

#include "EditList.h"
#include "PaintBox.h"
#include "cursors/CursorTable.h"
#include "model/DrawStep.h"
#include "model/StepScaling.h"
#include "platform/WinMath.h"
#include "platform/widgets/MessageDlg.h"
#include "platform/widgets/ShortCutDispatcher.h"

#include <QAction>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QWidget>

TFrameView::TFrameView(TFrameViewOwner& owner, QWidget* window, QScrollArea* box, TEditList& edit,
                       const QString& settingsFile, const QString& programFolder)
    : QObject(window), Owner(owner), Window(window), Edit(edit), SettingsFile(settingsFile),
      ProgramDir(programFolder) {
    setObjectName(QStringLiteral("FrameView"));
    PaintBox2 = new TPaintBox;
    PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
    // The view paints every pixel it shows.
    PaintBox2->setAttribute(Qt::WA_OpaquePaintEvent);
    PaintBox2->OnPaint = [this](QPaintEvent* event) { RunCommand([&] { PaintBox2Paint(event); }); };
    PaintBox2->ShowPopupMenuOnRequest();
    box->setWidget(PaintBox2);
    PopupMenu1 = new QMenu(Window);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    TToolHost& host = *this;
    FrameTools = std::make_unique<TMouseTools>(host);
}

TFrameView::~TFrameView() = default;

void TFrameView::Refresh() {
    PaintBox2->update();
}

// --- Zoom, open and close ---

void TFrameView::ShowFrame(int zoom) {
    ZoomPercent = zoom;
    const QImage& frame = Owner.CurrentFrame();
    PaintBox2->setFixedSize(MulDiv(frame.width(), ZoomPercent, 100),
                            MulDiv(frame.height(), ZoomPercent, 100));
    ViewCanvasPen.Width = MulDiv(DrawWidth, ZoomPercent, 100);
    PaintBox2->update();
}

void TFrameView::FileOpened(int count) {
    TShortCutDispatcher::SetPopupMenu(PaintBox2, count > 0 ? PopupMenu1 : nullptr);
    ViewBrushStyle = TBrushStyle::bsClear;
    ViewCanvasPen.Width = DrawWidth;
    ViewFont = TextFont;
    TCursorTable::Screen().Show(PaintBox2, 1);
    // Freehand is chosen as the user chooses it, so that the tool buttons show it.
    if (Tool != 0) DrawToolExecute(Action(QStringLiteral("FreeHand")));
    Tool = 0;
}

void TFrameView::FileClosed(const QSize& size) {
    TShortCutDispatcher::SetPopupMenu(PaintBox2, nullptr);
    PaintBox2->setFixedSize(size);
    TCursorTable::Screen().Show(PaintBox2, crDefault);
}

// --- Paint ---

QImage TFrameView::RenderView(const QRect& area) {
    QImage part(area.size(), QImage::Format_RGB32);
    const QColor ground = PaintBox2->palette().color(QPalette::Window);
    part.fill(ground);
    if (!FileOpen() || !Edit.HasCurrent() || area.isEmpty()) {
        ViewCheckpoints.Clear();
        return part;
    }
    Canvas canvas(part);
    canvas.Pen = ViewCanvasPen;
    canvas.Brush.Style = ViewBrushStyle;
    canvas.Font = ViewFont;
    // Busy goes back to what it was, by an error too.
    const QScopedValueRollback<bool> busy(Busy, true);
    PaintSteps(canvas, area.topLeft());
    return part;
}

void TFrameView::PaintSteps(Canvas& canvas, const QPoint& origin) {
    const TDrawSteps& steps = Edit.CurrentSteps();
    std::vector<const TDrawStep*> done;
    for (int i = 0; i <= Edit.StepPos && i < steps.Count(); ++i)
        done.push_back(steps.GetItem(i));
    const QImage& frame = Owner.CurrentFrame();
    const int zoom = ZoomPercent;
    const QRect area(origin, canvas.Image().size());
    const QColor ground = PaintBox2->palette().color(QPalette::Window);
    // Only the part asked for is drawn: at 500 % a full-HD frame would be 9600 x 5400 pixels.
    auto paintFrame = [&](Canvas& c) {
        c.Image().fill(ground);
        QPainter p(&c.Image());
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.translate(-origin);
        p.scale(zoom / 100.0, zoom / 100.0);
        p.drawImage(0, 0, frame);
    };
    const uint64_t context = qHashMulti(0, area.x(), area.y(), area.width(), area.height(), zoom,
                                        frame.cacheKey(), ground.rgba()) ^
                             (StepToolsKey(canvas) * 0x9E3779B97F4A7C15ull);
    ViewCheckpoints.Paint(
        canvas, context, paintFrame, done,
        [zoom, origin](const TDrawStep& step, Canvas& c) { step.DrawScaled(c, TStepScaling(zoom, origin)); },
        // A stamp whose file has gone must not keep the other steps from the view, nor bring its
        // error back at every repaint and every loop of playback.
        [this](const TDrawStep& step, std::exception_ptr error) {
            if (ReportedSteps.insert(&step).second) ReportStepFailure(error);
        });
}

void TFrameView::ReportStepFailure(std::exception_ptr error) {
    // Not from inside the paint: the box runs an event loop of its own.
    QMetaObject::invokeMethod(
        this, [this, error] { ShowException(error, Window); }, Qt::QueuedConnection);
}

void TFrameView::PaintBox2Paint(QPaintEvent* event) {
    QPainter p(PaintBox2);
    const QRect area = event->rect();
    p.drawImage(area.topLeft(), RenderView(area));
}
