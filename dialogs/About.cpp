/*
 * Builds the fixed-size About box and fills it from the application's version table. The
 * constructor lays every widget out in design pixels, and the layout decides the box height and
 * whether the two publication labels exist. FormCreate then sets the title, icon and label texts,
 * so it must run after the widgets stand. GetVersionInfo gathers "key=value" lines that FormCreate
 * reads back by key. The OK button closes the box with accept().
 */
#include "About.h"

#include "platform/NameValueList.h"
#include "platform/WinMath.h"
#include "platform/widgets/MainForm.h"
#include "platform/widgets/ModalDialog.h"

#include "VersionData.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Design sizes of the box, in pixels.
constexpr int ClientWidth = 338;
// The Tavelin box is 42 pixels taller to hold Label1 and Label3.
constexpr int TavelinClientHeight = 250;
constexpr int FramoryClientHeight = 208; // no publication lines
constexpr int PanelHeight = 57;
constexpr int IconSize = 33;
constexpr int Margin = 8;
constexpr int LineHeight = 13;
constexpr int WrappedHeight = 26;
constexpr int HalfWidth = 137;
constexpr int FullWidth = ClientWidth - 2 * Margin;
constexpr int FontPoints = 8;

// Every text label is centred horizontally and placed at a fixed rectangle; wrap lets the two-line
// labels (WrappedHeight) break their text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(wrap);
    label->setGeometry(geometry);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner, TProgram layout) : QDialog(owner), Layout(layout) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setProperty("HelpContext", AboutHelpContext);
    QFont font(QStringLiteral("Arial"));
    // 8 points at 96 pixels per inch is 8 × 96 / 72, about 10.7, which MulDiv turns into whole
    // pixels.
    font.setPixelSize(MulDiv(FontPoints, 96, 72));
    setFont(font);

    const bool withPublication = layout == TProgram::Tavelin;
    const int clientHeight = withPublication ? TavelinClientHeight : FramoryClientHeight;
    // The panel with the OK button sits at the bottom of this height, at 193 for Tavelin and 151
    // for Framory, so every label must end above it: Label3 ends at 188 and Label2 at 131.
    setFixedSize(ClientWidth, clientHeight);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // The icon is centred across the box: (338 − 33) / 2 = 152.
    ProgramIcon->setGeometry((ClientWidth - IconSize) / 2, Margin, IconSize, IconSize);
    // The name and version labels are centred on the icon's height: 8 + (33 − 13) / 2 = 18.
    const int besideIcon = Margin + (IconSize - LineHeight) / 2;
    ProductName = MakeLabel(this, "ProductName", QStringLiteral("Application"),
                            QRect(Margin, besideIcon, HalfWidth, LineHeight), false);
    Version = MakeLabel(this, "Version", QStringLiteral("Version 0.0.1"),
                        QRect(ClientWidth - Margin - HalfWidth, besideIcon, HalfWidth, LineHeight), false);
    Copyright = MakeLabel(this, "Copyright", QStringLiteral("Copyright"),
                          QRect(Margin, 52, FullWidth, WrappedHeight), true);
    TradeMarks = MakeLabel(this, "TradeMarks", QStringLiteral("TradeMarks"),
                           QRect(Margin, 84, FullWidth, WrappedHeight), true);
    Label2 =
        MakeLabel(this, "Label2", QStringLiteral("Author"), QRect(Margin, 118, FullWidth, LineHeight), false);
    // Label1 and Label3 exist only in this layout, so later code that touches Label3 checks it
    // first.
    if (withPublication) {
        Label1 = MakeLabel(this, "Label1", QStringLiteral(TAVELIN_PUBLICATION_CREDIT_TEXT),
                           QRect(Margin, 138, FullWidth, WrappedHeight), true);
        Label3 = MakeLabel(this, "Label3", QStringLiteral("Publication Date"),
                           QRect(Margin, 168, FullWidth, 20), true);
    }

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, clientHeight - PanelHeight, ClientWidth, PanelHeight);
    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(Margin, 0, FullWidth, 2);
    constexpr int buttonWidth = 75, buttonHeight = 25;
    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Centred in the panel: x = (338 − 75) / 2 = 131, y = (57 − 25) / 2 = 16.
    Button1->setGeometry((ClientWidth - buttonWidth) / 2, (PanelHeight - buttonHeight) / 2, buttonWidth,
                         buttonHeight);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);

    // The texts are set last, after the owner link and the centring, because FormCreate writes
    // into the labels made above.
    CreateParams(owner);
    CenterOnScreen(this);
    FormCreate();
}

// Appends without clearing the list. Keys come in VersionKeys order and match case-insensitively.
// Only the first table entry for a key is taken, and a key with no entry adds no line.
void TAboutBox::GetVersionInfo(QStringList& list) {
    const TVersionTable table = ApplicationVersionTable();
    for (const QString& key : VersionKeys())
        for (const TVersionValue& value : table)
            if (value.Key.compare(key, Qt::CaseInsensitive) == 0) {
                list.append(key + u'=' + value.Value);
                break;
            }
}

void TAboutBox::FormCreate() {
    const QWidget* mainForm = MainForm();
    // Without a main form the title falls back to the owner's top-level window; with neither it
    // reads just "About ".
    if (!mainForm && parentWidget()) mainForm = parentWidget()->window();
    setWindowTitle(QStringLiteral("About ") + (mainForm ? mainForm->windowTitle() : QString()));
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    QStringList lines;
    GetVersionInfo(lines);
    // The version label keeps major, minor and release ("3.0.0" of "3.0.0.12").
    constexpr int versionDigits = 5;
    ProductName->setText(NameValue(lines, QStringLiteral("FileDescription")));
    Version->setText(QStringLiteral("Version ") +
                     NameValue(lines, QStringLiteral("FileVersion")).left(versionDigits));
    Copyright->setText(NameValue(lines, QStringLiteral("LegalCopyright")));
    TradeMarks->setText(NameValue(lines, QStringLiteral("LegalTradeMarks")));
    Label2->setText(NameValue(lines, QStringLiteral("Author")));
    if (Label3) Label3->setText(NameValue(lines, QStringLiteral("PubDate")));
}

void TAboutBox::Button1Click() {
    accept();
}

void TAboutBox::CreateParams(QWidget* owner) {
    // A parented dialog is a popup of its owner's window; the explicit link also holds when the owner
    // has never been shown.
    MakeTransientFor(this, owner);
}
