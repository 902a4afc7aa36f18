/*
 * Opens the HTML manual at a numeric anchor through an opener that can be replaced. Help contexts
 * are stored as a widget property and looked up through parents up to the window. An
 * application-wide event filter ties these together for F1.
 */
#include "Help.h"

#include "MessageDlg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The class library's name for it; the about boxes set it as a property too.
constexpr const char* HelpContextProperty = "HelpContext";

// Empty by default, in which case ShowHelp falls back to QDesktopServices.
THelpOpener& CurrentOpener() {
    static THelpOpener opener;
    return opener;
}

} // namespace

QString ApplicationHelpFile() {
    return QCoreApplication::applicationFilePath() + QStringLiteral(".html");
}

bool ShowHelp(const QString& helpFile, int context, QWidget* parent) {
    const QFileInfo file(helpFile);
    // An empty name and a path that is a folder are both reported as not found.
    if (helpFile.isEmpty() || !file.isFile()) {
        MessageDlg(QStringLiteral("Cannot find the help file %1.").arg(helpFile), mtError, mbOK, parent);
        return false;
    }
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    // Context 1000 turns ".../app.html" into a file URL ending in "#1000"; with 0 there is no
    // fragment.
    if (context != 0) url.setFragment(QString::number(context));
    const THelpOpener& opener = CurrentOpener();
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        MessageDlg(QStringLiteral("Cannot open the help file %1.").arg(helpFile), mtError, mbOK, parent);
    return opened;
}

THelpOpener SetHelpOpener(THelpOpener opener) {
    // The previous opener is moved out and returned, so a test can put it back when done.
    THelpOpener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

void SetHelpContext(QWidget* widget, int context) {
    if (widget) widget->setProperty(HelpContextProperty, context);
}

int HelpContext(const QWidget* widget) {
    // The walk stops at the window, so a dialog does not pick up its owner window's context. A
    // widget without the property reads as 0, and the walk goes on to its parent.
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (const int context = widget->property(HelpContextProperty).toInt()) return context;
    return 0;
}

THelpKey::THelpKey(QString helpFile, QObject* parent) : QObject(parent), HelpFile(std::move(helpFile)) {
    // A filter on the application sees key presses for every object before they arrive.
    qApp->installEventFilter(this);
}

THelpKey::~THelpKey() {
    // The application object may already be destroyed when this filter is.
    if (qApp) qApp->removeEventFilter(this);
}

bool THelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // F1 with Shift, Ctrl or Alt held passes through untouched.
    if (key->key() != Qt::Key_F1 ||
        (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // A watched object that is not a widget gives null, so HelpContext returns 0 and the key
    // passes on before window() is reached.
    auto* receiver = qobject_cast<QWidget*>(watched);
    const int context = HelpContext(receiver);
    if (!context) return false;
    RunGuarded([&] { ShowHelp(HelpFile, context, receiver->window()); });
    // Returning true consumes F1, so the control never receives it.
    return true;
}
