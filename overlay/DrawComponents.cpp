// The drawing window's components: its actions, its two pop-up menus and the text-entry edit box.
#include "Draw.h"

#include "ActionMenuItem.h"
#include "platform/widgets/ComponentTag.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "tools/DrawTool.h"
#include "tools/TextEntryEdit.h"
#include "tools/ToolIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

// Every handler runs under RunCommand, then Undo and Redo are refreshed in a separate RunCommand,
// so a handler that throws still leaves them current.
void TDrawFrm::Bind(QAction* action, std::function<void()> handler) {
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        RunCommand(handler);
        RunCommand([this] { UpdateActions(); });
    });
}

QAction* TDrawFrm::NewAction(const QString& name, const QString& caption, const QString& shortCut, int tag) {
    // The window's actions make its action list: their shortcuts work wherever the keyboard is in the
    // window, the text entry included.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // An empty shortcut text leaves the action without one.
    if (!shortCut.isEmpty()) SetActionShortCut(action, TextToShortCut(shortCut));
    // A zero tag is not stored, which is why tool tags are the tool number plus one.
    if (tag) SetTag(action, tag);
    addAction(action);
    return action;
}

QAction* TDrawFrm::Action(const QString& name) const {
    // Looks only at the window's direct children, so items that menus own are not found here; an
    // unknown name gives null.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TDrawFrm::CreateComponents() {
    // The image list must exist before the actions, which take icons from it; the actions come
    // before the menus that show them, and Edit1 before PopupMenu2, which is filled for it.
    ImageList1 = ToolIcons::ImageList();
    CreateActions();
    CreateEdit1();
    CreatePopupMenu1();
    CreatePopupMenu2();
    TShortCutDispatcher::SetPopupMenu(this, PopupMenu1);
    TShortCutDispatcher::SetPopupMenu(Edit1, PopupMenu2);
    // Before the dispatcher handles a shortcut for this window, Undo and Redo enablement is
    // brought up to date.
    connect(&TShortCutDispatcher::Instance(), &TShortCutDispatcher::BeforeDispatch, this,
            [this](QWidget* window) {
                if (window == this) RunCommand([this] { UpdateActions(); });
            });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Any state other than active, such as switching to another program, goes to
        // ApplicationEvents1Deactivate, which acts only during a drag.
        if (state != Qt::ApplicationActive) RunCommand([this] { ApplicationEvents1Deactivate(); });
    });
}

void TDrawFrm::CreateActions() {
    QAction* undo = NewAction(QStringLiteral("Undo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    undo->setIcon(ImageList1[ToolIcons::Undo]);
    Bind(undo, [this] { UndoExecute(); });
    QAction* redo =
        NewAction(QStringLiteral("Redo"), QStringLiteral("Re&do"), QStringLiteral("Shift+Ctrl+Z"));
    redo->setIcon(ImageList1[ToolIcons::Redo]);
    Bind(redo, [this] { RedoExecute(); });

    // The stamp tool has no action: its pictures' menu stands for it.
    for (const TDrawToolRow& t : DrawTools) {
        if (!t.Name) continue;
        // The tag is the tool plus one, so tool 0 still gets a stored tag; DrawToolExecute
        // subtracts the one.
        QAction* action = NewAction(t.Name, t.Caption, t.ShortCut, t.Tool + 1);
        action->setCheckable(true);
        // A negative Plain index leaves the action without an icon.
        if (t.Plain >= 0) action->setIcon(ImageList1[t.Plain]);
        Bind(action, [this, action] {
            // The tool command sets the ticks itself; undo Qt's toggle first.
            action->setChecked(!action->isChecked());
            DrawToolExecute(action);
        });
    }
    // FreeHand, the tool ResetLayers chooses, starts with its chosen-state picture.
    Action(QStringLiteral("FreeHand"))->setIcon(ImageList1[DrawTools[dtFreeHand].Chosen]);

    QAction* color = NewAction(QStringLiteral("Color"), QStringLiteral("&Color"), {});
    color->setIcon(ImageList1[ToolIcons::ColorSwatch]);
    Bind(color, [this] { ColorExecute(); });
    QAction* width = NewAction(QStringLiteral("PenWidth"), QStringLiteral("Drawing &width"), {});
    width->setIcon(ImageList1[ToolIcons::PenWidth]);
    Bind(width, [this] { PenWidthExecute(); });
    QAction* highlighter = NewAction(QStringLiteral("Highlighter"), QStringLiteral("&Highlighter mode"),
                                     QStringLiteral("Ctrl+H"));
    highlighter->setCheckable(true);
    Bind(highlighter, [this, highlighter] {
        // The pen of a running drag stays as it was at the press.
        if (Drawing()) {
            // Qt has already toggled the tick; flipping it back keeps it matching the unchanged
            // mode.
            highlighter->setChecked(!highlighter->isChecked());
            return;
        }
        ChangeMode1Click();
    });

    // The group is exclusive, so checking one layer action unchecks the others and a single tick
    // marks the current layer.
    auto* activeLayers = new QActionGroup(this);
    activeLayers->setExclusive(true);
    for (int layer = 1; layer <= LayerCount; ++layer) {
        QAction* action =
            NewAction(QStringLiteral("ALayer%1").arg(layer), QStringLiteral("Layer &%1").arg(layer),
                      QStringLiteral("Ctrl+%1").arg(layer), layer);
        action->setCheckable(true);
        activeLayers->addAction(action);
        Bind(action, [this, action] { CurrLayerClick(action); });
    }
}

void TDrawFrm::CreatePopupMenu1() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* m = PopupMenu1;
    AddActionItem(m, Action(QStringLiteral("Undo")), QStringLiteral("Undo1"));
    AddActionItem(m, Action(QStringLiteral("Redo")), QStringLiteral("Redo1"));
    m->addSeparator();
    // The tools in tool order; the stamp tool's item is the menu of its pictures.
    for (const TDrawToolRow& t : DrawTools) {
        if (t.Name) {
            // Menu items are named after their action with a 1 suffix, for example FreeHand1.
            AddActionItem(m, Action(t.Name), QString::fromLatin1(t.Name) + "1");
            continue;
        }
        // Made for the table row without a name; its menu item carries that row's icon, a
        // checkable state and the tool-plus-one tag, as the tool actions do.
        Images1 = new QMenu(QStringLiteral("&Image stamps"), m);
        Images1->setObjectName(QStringLiteral("Images1"));
        QAction* imagesItem = Images1->menuAction();
        imagesItem->setObjectName(QStringLiteral("Images1Item"));
        imagesItem->setIcon(ImageList1[t.Plain]);
        imagesItem->setCheckable(true);
        SetTag(imagesItem, t.Tool + 1);
        m->addMenu(Images1);
    }
    m->addSeparator();

    AddActionItem(m, Action(QStringLiteral("Color")), QStringLiteral("Color1"),
                  QStringLiteral("Drawing &color..."));
    AddActionItem(m, Action(QStringLiteral("PenWidth")), QStringLiteral("PenWidth1"),
                  QStringLiteral("Drawing &width..."));
    // Font has no action of its own, only this item, bound directly to Textstyle1Click.
    QAction* textStyle = m->addAction(ImageList1[ToolIcons::Font], QStringLiteral("Fo&nt..."));
    textStyle->setObjectName(QStringLiteral("Textstyle1"));
    Bind(textStyle, [this] { Textstyle1Click(); });
    AddActionItem(m, Action(QStringLiteral("Highlighter")), QStringLiteral("ChangeMode1"));
    m->addSeparator();

    auto* visible = new QMenu(QStringLiteral("Visible layers"), m);
    visible->setObjectName(QStringLiteral("Activelayers1"));
    for (int layer = 1; layer <= LayerCount; ++layer) {
        // Visibility items are owned by the submenu, so Action cannot find them; LayerItem
        // searches PopupMenu1 for the name LayerN1.
        auto* item = new QAction(QStringLiteral("Layer &%1").arg(layer), visible);
        item->setObjectName((QStringLiteral("Layer") + QString::number(layer) + QStringLiteral("1")));
        SetTag(item, layer);
        item->setCheckable(true);
        // Every layer starts visible, matching LayerVisible after FormCreate.
        item->setChecked(true);
        SetActionShortCut(item, TextToShortCut(QStringLiteral("Alt+%1").arg(layer)));
        visible->addAction(item);
        Bind(item, [this, item] {
            // LayerClick flips the tick itself, so Qt's toggle is undone first; for example, a
            // checked item stays checked until LayerClick unchecks it.
            item->setChecked(!item->isChecked());
            LayerClick(item);
        });
    }
    m->addMenu(visible);
    auto* current = new QMenu(QStringLiteral("Active layer"), m);
    current->setObjectName(QStringLiteral("Currenlayer1"));
    // The Active layer submenu reuses the ALayer actions, so their shortcuts and ticks are shared
    // with the window's action list.
    for (int layer = 1; layer <= LayerCount; ++layer)
        AddActionItem(current, ALayerAction(layer),
                      (QStringLiteral("Layer") + QString::number(layer) + QStringLiteral("2")));
    m->addMenu(current);
    m->addSeparator();

    // One row per plain command: object name, caption, shortcut text (empty for none) and the
    // member function the item calls.
    struct TItem {
        const char* Name;
        const char* Caption;
        const char* ShortCut;
        void (TDrawFrm::*Handler)();
    };
    const TItem shots[] = {
        {"Save1", "&Save screenshot...", "Ctrl+S", &TDrawFrm::Save1Click},
        {"Copyscreenshot1", "Copy screensho&t", "Ctrl+K", &TDrawFrm::Copyscreenshot1Click},
        {"Savepartial1", "Save partial", "Ctrl+P", &TDrawFrm::Savepartial1Click},
        {"Copypartial1", "Copy partial", "Shift+Alt+P", &TDrawFrm::Copypartial1Click},
    };
    const TItem tail[] = {
        {"Options1", "&Options...", "", &TDrawFrm::Config1Click},
        {"Help1", "&Help", "", &TDrawFrm::Help1Click},
    };
    // A generic lambda, so both arrays pass through it despite their different lengths.
    auto addItems = [this, m](const auto& items) {
        for (const TItem& i : items) {
            QAction* item = m->addAction(QString::fromLatin1(i.Caption));
            item->setObjectName(QString::fromLatin1(i.Name));
            // An empty shortcut string, as for Options and Help, gives no shortcut.
            if (*i.ShortCut) SetActionShortCut(item, TextToShortCut(QString::fromLatin1(i.ShortCut)));
            // The member pointer is copied into the closure, because the arrays no longer exist
            // when the item fires.
            const auto handler = i.Handler;
            Bind(item, [this, handler] { (this->*handler)(); });
        }
    };
    addItems(shots);
    CreateAnnotationsMenu(m);
    m->addSeparator();
    addItems(tail);
    m->addSeparator();
    QAction* close1 = m->addAction(QStringLiteral("C&lose"));
    close1->setObjectName(QStringLiteral("Close1"));
    SetActionShortCut(close1, TextToShortCut(QStringLiteral("Esc")));
    Bind(close1, [this] { Close1Click(); });

    // Refreshing Undo and Redo before the menu shows keeps their greyed state current.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { RunCommand([this] { UpdateActions(); }); });
}

void TDrawFrm::CreatePopupMenu2() {
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // The last callback lets the text-entry menu bind its items through Bind, so they get the same
    // RunCommand wrapping and action refresh.
    FillTextEntryMenu(
        PopupMenu2, Edit1,
        {[this] { Textstyle1Click(); }, [this] { End1Click(); }, [this] { Cancel1Click(); },
         [this] { Newline1Click(); },
         [this](QAction* item, std::function<void()> handler) { Bind(item, std::move(handler)); }});
}

void TDrawFrm::CreateEdit1() {
    auto* edit = new TTextEntryEdit(this);
    Edit1 = edit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Hidden until text entry starts.
    Edit1->hide();
    // The custom policy makes a right-click on the edit show PopupMenu2 instead of the line edit's
    // built-in menu.
    Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(Edit1->mapToGlobal(pos)); });
    // Each change of the text goes to Edit1Change under RunCommand.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { RunCommand([this] { Edit1Change(); }); });
    // The edit lies on the window itself, whose logical pixels are canvas pixels over the pixel ratio.
    Entry =
        std::make_unique<TTextEntry>(edit, [this](QPoint at) { return QPointF(at) / devicePixelRatioF(); });
}
