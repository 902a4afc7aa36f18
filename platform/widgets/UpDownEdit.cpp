/*
 * Steps an integer between MinValue and MaxValue with two auto-repeating arrow buttons and with
 * the Up and Down keys of the associated edit. Position() reads the edit's text each time, and
 * SetPosition and Step write the clamped value back into it.
 */
#include "UpDownEdit.h"

#include "platform/Convert.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <limits>

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), UpButton(new QToolButton(this)), DownButton(new QToolButton(this)) {
    for (QToolButton* button : {UpButton, DownButton}) {
        button->setAutoRepeat(true);
        // Without focus, a click on an arrow leaves the keyboard in the edit.
        button->setFocusPolicy(Qt::NoFocus);
    }
    UpButton->setArrowType(Qt::UpArrow);
    DownButton->setArrowType(Qt::DownArrow);
    connect(UpButton, &QToolButton::clicked, this, [this] { Step(1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetMin(int value) {
    MinValue = value;
    // Raising Min past Max drags Max along: SetMin(150) with Max 100 gives 150..150, and the
    // position clamps to 150.
    if (MaxValue < MinValue) MaxValue = MinValue;
    PositionValue = Clamp(PositionValue);
}

void TUpDown::SetMax(int value) {
    MaxValue = value;
    if (MinValue > MaxValue) MinValue = MaxValue;
    PositionValue = Clamp(PositionValue);
}

int TUpDown::Clamp(int value) const {
    return value < MinValue ? MinValue : value > MaxValue ? MaxValue : value;
}

int TUpDown::Position() const {
    if (Edit) {
        const std::optional<int> typed = TextToInt(Edit->text());
        // PositionValue is mutable so that this const read can take the typed value as the
        // position.
        if (typed && *typed >= MinValue && *typed <= MaxValue) PositionValue = *typed;
    }
    return PositionValue;
}

void TUpDown::SetPosition(int value) {
    PositionValue = Clamp(value);
    WriteEdit();
}

void TUpDown::WriteEdit() {
    if (Edit) Edit->setText(QString::number(PositionValue));
}

void TUpDown::Step(int delta) {
    // The step starts from what the user typed: "41" then Up gives 42. At Max, Up writes Max back
    // but sends no Changed.
    const int before = Position();
    PositionValue = Clamp(before + delta);
    WriteEdit();
    if (PositionValue != before) emit Changed(PositionValue);
}

void TUpDown::SetAssociate(QLineEdit* edit) {
    if (Edit) Edit->removeEventFilter(this);
    Edit = edit;
    if (!edit) return;
    edit->installEventFilter(this);
    // The geometry below is in the edit's parent's coordinates.
    if (parentWidget() != edit->parentWidget()) setParent(edit->parentWidget());
    // The arrows stand where the edit's right end was: the pair keeps the edit's outer size.
    const QRect area = edit->geometry();
    // An edit 100 wide at x 10 becomes 84 wide, and the arrows take x 94 to 110.
    edit->setGeometry(area.x(), area.y(), area.width() - ButtonWidth, area.height());
    setGeometry(area.x() + area.width() - ButtonWidth, area.y(), ButtonWidth, area.height());
    show();
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    // The type first: an edit being destroyed still sends events, and reading the pointer to it then
    // would treat what is left of it as an edit.
    if (event->type() == QEvent::KeyPress && watched == Edit) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An odd height gives the extra pixel to the down arrow: 21 splits as 10 and 11.
    const int upHeight = height() / 2;
    UpButton->setGeometry(0, 0, width(), upHeight);
    DownButton->setGeometry(0, upHeight, width(), height() - upHeight);
}

std::optional<int> TUpDown::TextToInt(const QString& text) {
    int32_t value = 0;
    if (!TryTextToInt(text, value)) return std::nullopt;
    return value;
}

TUpDown* AttachUpDown(QLineEdit* edit, const QString& name, int min, int max, int position) {
    auto* upDown = new TUpDown(edit->parentWidget());
    upDown->setObjectName(name);
    upDown->SetMin(min);
    upDown->SetMax(max);
    upDown->SetAssociate(edit);
    // The range is set first, so the position clamps against the final limits.
    upDown->SetPosition(position);
    return upDown;
}
