// Drawing on the frame view with the shared mouse tools: the view as their host, the mouse handlers,
// the tool and stamp choice, and the text entry.
#include "FrameView.h"

#include "EditList.h"
#include "PaintBox.h"
#include "cursors/CursorTable.h"
#include "model/DrawSteps.h"
#include "model/StepScaling.h"
#include "platform/WinMath.h"
#include "platform/widgets/ComponentTag.h"
#include "platform/widgets/MessageDlg.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "platform/x11/ShortCut.h"
#include "tools/DrawTool.h"
#include "tools/TextEntryEdit.h"
#include "tools/ToolChoice.h"
#include "tools/ToolIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <vector>

namespace {

// The tools Framory offers, in tool order.
std::vector<TDrawToolRow> FramoryTools() {
    std::vector<TDrawToolRow> tools;
    for (const TDrawToolRow& t : DrawTools)
        if (!t.DrawingWindowOnly) tools.push_back(t);
    return tools;
}

// Hands the window's key presses to a handler before their receivers; true from the handler eats the key.
class TWindowKeys : public QObject {
public:
    TWindowKeys(QObject* parent, std::function<bool(QObject*, QKeyEvent*)> handler)
        : QObject(parent), Handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && Handler(watched, static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> Handler;
};

// Hands the frame view's mouse events to the window's handlers, in view pixels.
class TViewMouse : public QObject {
public:
    TViewMouse(QObject* parent, std::function<bool(QMouseEvent*)> handler)
        : QObject(parent), Handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return Handler(static_cast<QMouseEvent*>(event));
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<bool(QMouseEvent*)> Handler;
};

} // namespace

// --- The tools' host ---

void TFrameView::BeginSurface() {
    QRect visible = PaintBox2->visibleRegion().boundingRect();
    if (visible.isEmpty()) visible = QRect(QPoint(0, 0), PaintBox2->size());
    SurfaceOrigin = visible.topLeft();
    Surface = RenderView(visible);
    SurfaceCanvas = std::make_unique<Canvas>(Surface);
    SurfaceCanvas->Pen = ViewCanvasPen;
    SurfaceCanvas->Brush.Style = TBrushStyle::bsClear;
    SurfaceCanvas->Font = ViewFont;
}

void TFrameView::EndSurface() {
    SurfaceCanvas.reset();
    Surface = QImage();
}

void TFrameView::ShowArea(const QRect& area) {
    if (area.isNull())
        PaintBox2->update();
    else
        PaintBox2->update(area.translated(SurfaceOrigin));
}

void TFrameView::DrawStep(const TDrawStep& step, Canvas& canvas) {
    step.DrawScaled(canvas, TStepScaling(ZoomPercent, SurfaceOrigin));
}

TDrawStep* TFrameView::AddStep(std::unique_ptr<TDrawStep> step) {
    TDrawSteps& steps = Edit.CurrentSteps();
    // In front of the undone steps, which stay behind it for redo.
    const int at = Edit.StepPos + 1;
    TDrawStep* added = step.get();
    if (steps.Count() == at)
        steps.Add(std::move(step));
    else
        steps.Insert(at, std::move(step));
    Edit.StepPos = at;
    Owner.SetModified();
    return added;
}

void TFrameView::UndoTextStep() {
    UndoExecute();
    PaintBox2->update();
}

void TFrameView::ClickAt(int x, int y) {
    PaintBox2MouseDown(mbLeft, ssLeft, x, y);
    PaintBox2MouseUp(mbLeft, ssLeft, x, y);
}

// --- Components ---

void TFrameView::CreateComponents() {
    ImageList3 = ToolIcons::ImageList();
    TextCanvasOwned = std::make_unique<Canvas>(TextCanvasImage);

    auto* edit = new TTextEntryEdit(PaintBox2);
    edit->setObjectName(QStringLiteral("Edit3"));
    edit->hide();
    Edit3 = edit;
    // A child of the view itself: it scrolls with the frame, and view pixels are its coordinates.
    Entry = std::make_unique<TTextEntry>(edit, [](QPoint at) { return QPointF(at); });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { RunCommand([this] { Edit3Change(); }); });

    PaintBox2->OnPaint = [this](QPaintEvent* event) { RunCommand([&] { FramePaint(event); }); };
    PaintBox2->installEventFilter(new TViewMouse(this, [this](QMouseEvent* event) {
        const QPoint at = event->position().toPoint();
        const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
                RunCommand(
                    [&] { PaintBox2MouseDown(MouseButtonOf(event->button()), shift, at.x(), at.y()); });
            return event->button() == Qt::LeftButton;
        case QEvent::MouseMove:
            RunCommand([&] { PaintBox2MouseMove(shift, at.x(), at.y()); });
            return Dragging();
        default:
            RunCommand([&] { PaintBox2MouseUp(MouseButtonOf(event->button()), shift, at.x(), at.y()); });
            RunCommand([this] { UpdateActions(); });
            return event->button() == Qt::LeftButton;
        }
    }));

    auto* tools = new QActionGroup(this);
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // Tag = tool + 1, which is also the number of the tool's view pointer.
    for (const TDrawToolRow& t : FramoryTools()) {
        if (!t.Name) continue;
        const QString name = QString::fromLatin1(t.Name);
        QAction* action = Owner.NewAction(name, QString::fromLatin1(t.Caption), {},
                                          [this, name] { DrawToolExecute(Action(name)); });
        SetTag(action, t.Tool + 1);
        action->setCheckable(true);
        action->setIcon(ImageList3[t.Plain]);
        SetActionShortCut(action, TextToShortCut(QString::fromLatin1(t.ShortCut)));
    }
    Action(QStringLiteral("FreeHand"))->setChecked(true);
    Action(QStringLiteral("FreeHand"))->setIcon(ImageList3[DrawTools[dtFreeHand].Chosen]);

    PopupMenu2 = new QMenu(Window);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    FillTextEntryMenu(PopupMenu2, Edit3,
                      {[this] { Textstyle1Click(); }, [this] { End1Click(); }, [this] { Cancel1Click(); },
                       [this] { Newline1Click(); },
                       [this](QAction* item, std::function<void()> handler) {
                           connect(item, &QAction::triggered, this, [this, handler = std::move(handler)] {
                               RunCommand(handler);
                               RunCommand([this] { UpdateActions(); });
                           });
                       }});
    TShortCutDispatcher::SetPopupMenu(Edit3, PopupMenu2);
    Edit3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(Edit3->mapToGlobal(pos)); });

    Images1 = new QMenu(QStringLiteral("&Images"), Window);
    Images1->setObjectName(QStringLiteral("Images1"));
    Images1->menuAction()->setObjectName(QStringLiteral("Images1Item"));
    Images1->menuAction()->setIcon(ImageList3[DrawTools[dtImageStamp].Plain]);
    Images1->menuAction()->setCheckable(true);
    // The stamps' shortcuts work wherever the keyboard is in the window, not only over the view.
    Window->addAction(Images1->menuAction());

    CreateAnnotationSettingsActions();
    CreateFrameExportActions();
    CreatePopupMenu1Items();
    // Esc ends the selection mode of "Save partial" wherever the keyboard is in the window: the window
    // sees the key before its controls.
    qApp->installEventFilter(new TWindowKeys(this, [this](QObject* receiver, QKeyEvent* key) {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (!SavePartial || !widget || widget->window() != Window || key->key() != Qt::Key_Escape)
            return false;
        RunCommand([this] { FormKeyDown(VKey::Esc); });
        return true;
    }));
}

void TFrameView::CreatePopupMenu1Items() {
    auto add = [this](const char* name) { PopupMenu1->addAction(Action(QString::fromLatin1(name))); };
    // A menu item that shows an action under a caption of its own.
    auto show = [this](const char* name, const char* caption) {
        QAction* action = Action(QString::fromLatin1(name));
        QAction* item = PopupMenu1->addAction(action->icon(), QString::fromLatin1(caption));
        item->setObjectName(QString::fromLatin1(name) + QStringLiteral("1"));
        connect(item, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::changed, item, [item, action] {
            item->setIcon(action->icon());
            item->setEnabled(action->isEnabled());
        });
    };
    add("Textstyle1");
    show("Color", "Drawing &color...");
    show("PenWidth", "Drawing &width...");
    add("Highlighter");
    PopupMenu1->addSeparator();
    add("Undo");
    add("Redo");
    PopupMenu1->addSeparator();
    // The tools in tool order; the stamp tool's item is the menu of its pictures.
    for (const TDrawToolRow& t : FramoryTools()) {
        if (t.Name)
            add(t.Name);
        else
            PopupMenu1->addMenu(Images1);
    }
    PopupMenu1->addSeparator();
    add("MenuItem2");
    add("Copyscreenshot1");
    add("Savepartial1");
    add("Options1");
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { RunCommand([this] { UpdateActions(); }); });
}

// --- Paint ---

void TFrameView::FramePaint(QPaintEvent* event) {
    if (!SurfaceLive()) {
        PaintBox2Paint(event);
        return;
    }
    // While a drag draws on the rendered surface, the view shows the surface, rubber bands and all.
    QPainter p(PaintBox2);
    const QRect area = event->rect();
    const QRect surface(SurfaceOrigin, Surface.size());
    p.drawImage(SurfaceOrigin, Surface);
    for (const QRect& rest : QRegion(area).subtracted(surface))
        p.drawImage(rest.topLeft(), RenderView(rest));
}

// --- Mouse ---

void TFrameView::PaintBox2MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    (void)shift;
    if (!FileOpen() || !Edit.HasCurrent()) return;
    if (TextEntryOpen()) {
        Edit3->setFocus();
        return;
    }
    if (Busy || button != mbLeft) return;
    if (Dragging()) {
        // The release of the last drag never came (something took the mouse meanwhile): it ends
        // where it was last seen, so that its step is not left half made.
        const QPoint last = SurfaceOrigin + QPoint(FrameTools->LastX(), FrameTools->LastY());
        PaintBox2MouseUp(mbLeft, 0, last.x(), last.y());
        if (TextEntryOpen()) return;
    }
    ViewBrushStyle = TBrushStyle::bsClear;
    BeginSurface();
    const QPoint at = QPoint(x, y) - SurfaceOrigin;
    if (SavePartial) {
        FrameTools->PressSelection(at.x(), at.y());
        return;
    }
    try {
        FrameTools->PressStep(Tool, at.x(), at.y(), StampFile, StampTransparent != 0);
    } catch (...) {
        // A stamp that cannot be drawn made no step and ended its drag: nothing is left held.
        EndFrameDrag();
        ShowException(std::current_exception(), Window);
        return;
    }
    if (!Dragging()) EndFrameDrag();
}

void TFrameView::PaintBox2MouseMove(TShiftState shift, int x, int y) {
    if (Busy || !Dragging() || !SurfaceLive()) return;
    const QPoint at = QPoint(x, y) - SurfaceOrigin;
    FrameTools->Move(shift, at.x(), at.y());
}

void TFrameView::PaintBox2MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (Busy || !Dragging() || button != mbLeft || TextEntryOpen()) return;
    if (!SurfaceLive()) {
        FrameTools->EndDrag();
        return;
    }
    if (FrameTools->Kind() == TMouseTools::TDragKind::Selection) {
        SelectionUp();
        return;
    }
    const QPoint at = QPoint(x, y) - SurfaceOrigin;
    FrameTools->ReleaseStep(shift, at.x(), at.y());
    if (!Dragging()) EndFrameDrag();
}

void TFrameView::FrameStepDone() {
    Owner.SetModified();
}

void TFrameView::EndFrameDrag() {
    if (Dragging()) FrameTools->EndDrag();
    // The next paint draws the steps from their stored values.
    EndSurface();
    PaintBox2->update();
}

// --- Tools and stamps ---

void TFrameView::DrawToolExecute(QAction* action) {
    if (!action) return;
    const int tag = Tag(action);
    // The click has toggled the action's tick; the tool decides it.
    action->setChecked(tag - 1 == Tool);
    EndTextEntry();
    if (Dragging()) return;
    if (tag - 1 == Tool) return;
    UncheckTools();
    action->setChecked(true);
    action->setIcon(ImageList3[ToolChoice::ChosenImage(action->objectName())]);
    Tool = tag - 1;
    if (!SavePartial) TCursorTable::Screen().Show(PaintBox2, tag);
}

void TFrameView::UncheckTools() {
    ToolChoice::UncheckTools([this](const QString& name) { return Action(name); }, Images1, ImageList3);
}

void TFrameView::UncheckStamps() {
    ToolChoice::UncheckStamps(Images1);
}

void TFrameView::Images1Click(QAction* item) {
    EndTextEntry();
    const ToolChoice::TStamp stamp =
        ToolChoice::ChooseStamp(Images1, item, Tool == dtImageStamp, [this] { UncheckTools(); });
    StampFile = stamp.File;
    StampTransparent = stamp.Transparent;
    Tool = dtImageStamp;
    if (!SavePartial) TCursorTable::Screen().Show(PaintBox2, dtImageStamp + 1);
}

// --- Text entry ---

Canvas& TFrameView::TextCanvas() {
    // The text font at the zoom, as the view draws the step.
    TFont font = TextFont;
    font.Size = MulDiv(font.Size, ZoomPercent, 100);
    TextCanvasOwned->Font = font;
    return *TextCanvasOwned;
}

bool TFrameView::TextEntryOpen() const {
    return Entry && Entry->IsOpen();
}

QRect TFrameView::EditBounds() const {
    return Entry ? Entry->Box() : QRect();
}

void TFrameView::OpenFrameTextEntry(TTextStep* step) {
    Canvas& canvas = TextCanvas();
    ViewFont = canvas.Font;
    const QPoint at(MulDiv(step->StartX, ZoomPercent, 100), MulDiv(step->StartY, ZoomPercent, 100));
    Entry->Open(step, at, canvas);
    TShortCutDispatcher::SetPopupMenu(PaintBox2, PopupMenu2);
    step->Font = TextFont;
}

void TFrameView::Edit3Change() {
    Entry->TextChanged(TextCanvas());
}

void TFrameView::EndTextEntry() {
    if (!TextEntryOpen()) return;
    if (Window->isVisible()) Window->setFocus(Qt::OtherFocusReason);
    Entry->Close();
    TShortCutDispatcher::SetPopupMenu(PaintBox2, FileOpen() ? PopupMenu1 : nullptr);
    PaintBox2->update();
}

void TFrameView::End1Click() {
    EndTextEntry();
}

void TFrameView::Cancel1Click() {
    Entry->Cancel(*this);
}

void TFrameView::Newline1Click() {
    Entry->NewLine(*this);
}
