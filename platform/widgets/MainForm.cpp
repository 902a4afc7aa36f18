/*
 * Keeps the main form in a QPointer, so MainForm returns nullptr once that widget is destroyed.
 */
#include "MainForm.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& MainFormPointer() {
    static QPointer<QWidget> form;
    return form;
}
} // namespace

void SetMainForm(QWidget* form) {
    MainFormPointer() = form;
}

QWidget* MainForm() {
    return MainFormPointer().data();
}
