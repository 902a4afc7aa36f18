/*
 * Keeps a list of picture paths for stamping, each with a transparency flag in the row's data, and
 * previews the selected picture scaled into a fixed box. LoadFromSettings fills the list from
 * numbered settings slots and SaveToSettings writes it back; Add, Replace and Remove edit it
 * through a picture dialog. The code's own selection changes run with the list's signals blocked
 * and then call lvImagesChange, which sets the checkbox from the row's flag, loads the picture or
 * drops an unreadable row, and enables the row buttons. The checkbox writes its state back to the
 * selected row.
 */
#include "StampList.h"

#include "platform/IniFile.h"
#include "platform/picture/Picture.h"
#include "platform/widgets/MessageDlg.h"
#include "settings/TavelinSettings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// The flag of each row lives in the item's user data beside the path text in column 0.
constexpr int FlagRole = Qt::UserRole;
constexpr int NameColumnWidth = 290;
constexpr int FrameMargin = 2; // the clear rectangle around the preview

} // namespace

TStampList::TStampList(const QString& programFolder, QWidget* parent)
    : QGroupBox(QStringLiteral(" Images for stamping "), parent), ProgramDir(programFolder),
      lvImages(new QTreeWidget(this)), PrevImage(new QLabel), BtnAdd(new QPushButton("&Add", this)),
      BtnReplace(new QPushButton("&Replace", this)), BtnRemove(new QPushButton("Remo&ve", this)),
      CheckBox1(new QCheckBox("Transparent", this)) {
    setObjectName("GroupBox1");
    lvImages->setObjectName("lvImages");
    lvImages->setColumnCount(1);
    lvImages->setHeaderLabels({"Image name"});
    lvImages->setHeaderHidden(true);
    lvImages->setColumnWidth(0, NameColumnWidth);
    lvImages->setRootIsDecorated(false);
    lvImages->setSelectionMode(QAbstractItemView::SingleSelection);
    lvImages->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvImages->setUniformRowHeights(true);
    // The selection stays visible when the list loses the focus.
    QPalette palette = lvImages->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    lvImages->setPalette(palette);

    auto* frame = new QFrame(this);
    frame->setObjectName("PrevFrame");
    frame->setFrameShape(QFrame::Box);
    // The frame is the preview plus the margin on every side, so a margin of 2 adds 4 to each
    // dimension.
    frame->setFixedSize(PreviewWidth + 2 * FrameMargin, PreviewHeight + 2 * FrameMargin);
    PrevImage->setParent(frame);
    PrevImage->setObjectName("PrevImage");
    PrevImage->setGeometry(FrameMargin, FrameMargin, PreviewWidth, PreviewHeight);
    PrevImage->setAlignment(Qt::AlignCenter);
    PrevImage->setAttribute(Qt::WA_TranslucentBackground);

    BtnAdd->setObjectName("BtnAdd");
    BtnReplace->setObjectName("BtnReplace");
    BtnRemove->setObjectName("BtnRemove");
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(true);
    // Replace and Remove need a selected row; lvImagesChange enables them once there is one.
    BtnReplace->setEnabled(false);
    BtnRemove->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lvImages, 0, 0, 4, 1);
    grid->addWidget(frame, 0, 1, 1, 2, Qt::AlignCenter);
    grid->addWidget(CheckBox1, 1, 1, 1, 2);
    grid->addWidget(BtnAdd, 2, 1);
    grid->addWidget(BtnReplace, 2, 2);
    grid->addWidget(BtnRemove, 3, 1);
    lvImages->setMinimumWidth(NameColumnWidth + 4);
    lvImages->setFixedHeight(6 * lvImages->fontMetrics().height());

    OpenPictureDialog1.Title = "Load images";
    OpenPictureDialog1.Filter = TFileOpenDialog::PictureFilter();
    OpenPictureDialog1.Preview = true;

    // Only the user's selection changes reach lvImagesChange here; the code's own changes block
    // this signal and call it explicitly.
    connect(lvImages, &QTreeWidget::itemSelectionChanged, this, [this] { lvImagesChange(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnAddClick(); }, window()); });
    connect(BtnReplace, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnReplaceClick(); }, window()); });
    connect(BtnRemove, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnRemoveClick(); }, window()); });
    // Also fires when lvImagesChange sets the box for a newly selected row, which writes that
    // row's flag back as 0 or 1.
    connect(CheckBox1, &QCheckBox::toggled, this, &TStampList::CheckBox1Click);
}

TStampList::~TStampList() = default;

int TStampList::Count() const {
    return lvImages->topLevelItemCount();
}

// index must be in [0, Count()).
QString TStampList::Path(int index) const {
    return lvImages->topLevelItem(index)->text(0);
}

int TStampList::Flag(int index) const {
    return lvImages->topLevelItem(index)->data(0, FlagRole).toInt();
}

// With single selection at most one row is selected; null when none is.
QTreeWidgetItem* TStampList::SelectedItem() const {
    const QList<QTreeWidgetItem*> selected = lvImages->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// -1 when nothing is selected.
int TStampList::SelectedIndex() const {
    QTreeWidgetItem* item = SelectedItem();
    return item ? lvImages->indexOfTopLevelItem(item) : -1;
}

// Blocked so that emptying the list does not run lvImagesChange part way through a load.
void TStampList::Clear() {
    const QSignalBlocker block(lvImages);
    lvImages->clear();
}

// Appends at the end without selecting or refreshing; callers select and call lvImagesChange
// themselves.
void TStampList::Append(const QString& path, int flag) {
    auto* item = new QTreeWidgetItem(lvImages, {path});
    item->setData(0, FlagRole, flag);
}

// An index out of range, such as -1, leaves no selection and no current item. Signals stay
// blocked, so callers refresh themselves.
void TStampList::Select(int index) {
    const QSignalBlocker block(lvImages);
    lvImages->clearSelection();
    QTreeWidgetItem* item = index >= 0 && index < Count() ? lvImages->topLevelItem(index) : nullptr;
    lvImages->setCurrentItem(item);
    if (item) item->setSelected(true);
}

// A missing key falls back to defaultEntry(slot). Skipped slots close up: if slots 0 and 2 hold
// existing files and slot 1 does not, they become rows 0 and 1.
void TStampList::LoadFromSettings(const TIniFile& ini, const QString& section,
                                  const std::function<QString(int slot)>& defaultEntry) {
    Clear();
    for (int slot = 0; slot < TavelinSettings::StampSlots; ++slot) {
        const QString value =
            ini.ReadString(section, TavelinSettings::Keys::Image.At(slot).Name, defaultEntry(slot));
        const auto entry = TavelinSettings::ParseStampEntry(value, ProgramDir);
        // A slot naming a file that is gone is dropped; the next save closes the gap.
        if (entry && QFileInfo(entry->Path).isFile()) Append(entry->Path, entry->Flag);
    }
    Select(Count() > 0 ? 0 : -1);
    // Also with an empty list, so that no earlier showing's preview or buttons stay.
    lvImagesChange();
    OpenPictureDialog1.InitialDir = TavelinSettings::Keys::PictureDir.Read(ini, section);
}

// Rows go to slots in order as "path;flag", for example "a.png;1"; slots past Count() are written
// empty, clearing entries left by a longer list.
void TStampList::SaveToSettings(TIniFile& ini, const QString& section) const {
    for (int slot = 0; slot < TavelinSettings::StampSlots; ++slot) {
        const QString value = slot < Count() ? Path(slot) + ';' + QString::number(Flag(slot)) : QString();
        TavelinSettings::Keys::Image.At(slot).Write(ini, section, value);
    }
    TavelinSettings::Keys::PictureDir.Write(ini, section, OpenPictureDialog1.InitialDir);
}

// Paths are compared case-insensitively and except skips the row being replaced, so replacing an
// image with its own file asks nothing. The first match decides; with none, the answer is true.
bool TStampList::AcceptDuplicate(const QString& path, const QTreeWidgetItem* except) const {
    for (int i = 0; i < Count(); ++i) {
        const QTreeWidgetItem* item = lvImages->topLevelItem(i);
        if (item != except && item->text(0).compare(path, Qt::CaseInsensitive) == 0)
            return MessageDlg("Image already loaded. Load another copy ?", mtConfirmation, mbYesNo,
                              window()) == mrYes;
    }
    return true;
}

// Called after every edit that changes Count.
void TStampList::UpdateAddButton() {
    BtnAdd->setEnabled(Count() < MaxImages);
}

// With no FocusTarget set the focus stays where it is.
void TStampList::FocusAfterEdit() {
    if (FocusTarget) FocusTarget->setFocus();
}

void TStampList::BtnAddClick() {
    // Checked here too, so the limit holds whatever the button's enabled state.
    if (Count() >= MaxImages) {
        MessageDlg("Maximum of 10 images loaded\rReplace or Delete images to continue", mtError, mbOK,
                   window());
        FocusAfterEdit();
        return;
    }
    if (!OpenPictureDialog1.Execute(window())) {
        FocusAfterEdit();
        return;
    }
    const QString path = OpenPictureDialog1.FileName;
    if (!AcceptDuplicate(path, nullptr)) return;
    // A new image starts flagged 1, matching the checkbox's initial checked state.
    Append(path, 1);
    Select(Count() - 1);
    // Needed because Select blocks the signal; an unreadable file is dropped again here by
    // RejectImage.
    lvImagesChange();
    if (QTreeWidgetItem* item = SelectedItem()) lvImages->scrollToItem(item);
    UpdateAddButton();
    FocusAfterEdit();
}

void TStampList::BtnReplaceClick() {
    QTreeWidgetItem* selected = SelectedItem();
    if (!selected) return;
    if (!OpenPictureDialog1.Execute(window())) {
        FocusAfterEdit();
        return;
    }
    const QString path = OpenPictureDialog1.FileName;
    // The row keeps its flag; lvImagesChange then sets the checkbox from it and loads the new
    // file.
    if (!AcceptDuplicate(path, selected)) return;
    selected->setText(0, path);
    lvImagesChange();
    FocusAfterEdit();
}

void TStampList::BtnRemoveClick() {
    const int index = SelectedIndex();
    if (index < 0) return;
    {
        const QSignalBlocker block(lvImages);
        delete lvImages->takeTopLevelItem(index);
    }
    // The next row takes the removed one's place. With rows 0 to 2, removing 1 selects index 1
    // (the former row 2); removing 2 leaves Count 2, so index 0 is selected; an emptied list
    // selects nothing.
    Select(index < Count() ? index : Count() > 0 ? 0 : -1);
    lvImagesChange();
    if (QTreeWidgetItem* item = SelectedItem()) lvImages->scrollToItem(item);
    UpdateAddButton();
    FocusAfterEdit();
}

void TStampList::CheckBox1Click(bool checked) {
    if (QTreeWidgetItem* item = SelectedItem()) item->setData(0, FlagRole, checked ? 1 : 0);
    ShowPreview();
}

void TStampList::lvImagesChange() {
    QTreeWidgetItem* item = SelectedItem();
    // A selected path whose file is gone only clears the preview; the row stays and its buttons
    // stay enabled.
    if (item && QFileInfo(item->text(0)).isFile()) {
        // Setting the box stores the flag as 0 or 1 when it changes the box.
        CheckBox1->setChecked(item->data(0, FlagRole).toInt() != 0);
        TPicture picture;
        try {
            picture.LoadFromFile(item->text(0));
            Preview = picture.Release();
            ShowPreview();
        } catch (const std::exception&) {
            // Read errors, invalid pictures and anything else that keeps the file from showing.
            RejectImage();
        }
    } else {
        ClearPreview();
    }
    // Read again because RejectImage may have deleted the selected row, in which case the buttons
    // are disabled.
    const bool selected = SelectedItem() != nullptr;
    BtnReplace->setEnabled(selected);
    BtnRemove->setEnabled(selected);
}

void TStampList::RejectImage() {
    ApplicationMessageBox("Picture format not supported or invalid image file", "Tavelin error", mtError,
                          mbOK, window());
    // Deleting the item takes it out of the tree; the blocked signals keep this from re-entering
    // lvImagesChange.
    if (QTreeWidgetItem* item = SelectedItem()) {
        const QSignalBlocker block(lvImages);
        delete item;
        lvImages->clearSelection();
        lvImages->setCurrentItem(nullptr);
    }
    ClearPreview();
    // The list shrank, so Add may be enabled again.
    UpdateAddButton();
}

// Images within the box keep their size; larger ones shrink to fit with their aspect ratio kept.
// If the preview were 100 by 80, a 400 by 200 image gives aspect 2, width 100, height 50, placed
// at (0, 15).
QRect TStampList::PreviewRect(int width, int height) {
    int w = width, h = height;
    if (w > PreviewWidth || h > PreviewHeight) {
        const double aspect = double(w) / h;
        if (w > h) {
            w = PreviewWidth;
            h = int(PreviewWidth / aspect);
            // A wide image can still be too tall for the box; then the height is capped and the
            // width follows from the aspect.
            if (h > PreviewHeight) {
                h = PreviewHeight;
                w = int(PreviewHeight * aspect);
            }
        } else {
            h = PreviewHeight;
            w = int(PreviewHeight * aspect);
            if (w > PreviewWidth) {
                w = PreviewWidth;
                h = int(PreviewWidth / aspect);
            }
        }
    }
    // ShowPreview uses only the size of this rect; the label's centred alignment places the
    // pixmap.
    return QRect((PreviewWidth - w) / 2, (PreviewHeight - h) / 2, w, h);
}

void TStampList::ShowPreview() {
    if (!Preview || Preview->Empty()) {
        PrevImage->clear();
        return;
    }
    // Applied on every show, so toggling the checkbox redraws the same loaded picture without
    // reading the file again.
    Preview->SetTransparent(CheckBox1->isChecked());
    const QImage image = Preview->ToImage();
    const QRect area = PreviewRect(image.width(), image.height());
    // Scaled only when the image exceeded the box; ignoring the aspect ratio is harmless since the
    // area already keeps it, up to rounding.
    PrevImage->setPixmap(
        QPixmap::fromImage(area.size() == image.size()
                               ? image
                               : image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TStampList::ClearPreview() {
    // Dropping the picture makes a later ShowPreview, such as from the checkbox, show nothing.
    Preview.reset();
    PrevImage->clear();
}
