#include "gui/main_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
#include <string_view>

#include "gui/help_window.h"
#include "gui/user_prompts.h"
#include "tables/program_exit.h"
#include "ui_main_dialog.h"

namespace tarnwell::gui {

namespace {

// One control of the dialog, placed in dialog units: a quarter of the dialog font's
// average character width across, an eighth of its height down.
struct DialogItem {
  std::string_view objectName;  // the control's role and identifier
  int x, y, width, height;      // position and size within the dialog, in dialog units
};

// The dialog's controls. The frames come first, because the controls inside them are
// placed relative to them.
constexpr DialogItem dialogItems[] = {
    {"outerFrame", 1, 2, 178, 164},       {"commandFrame", 5, 6, 169, 27},
    {"filesFrame", 5, 39, 169, 96},       {"commandBox101", 10, 18, 159, 33},
    {"entryField102", 10, 54, 111, 14},   {"browseButton103", 129, 54, 38, 14},
    {"addButton106", 10, 83, 50, 14},     {"deleteButton107", 71, 83, 50, 14},
    {"fileList104", 10, 107, 159, 33},    {"verticalLine", 180, 0, 1, 170},
    {"okButton1", 189, 14, 37, 25},       {"cancelButton2", 189, 49, 37, 25},
    {"helpButton998", 189, 84, 37, 25},   {"progressMeter105", 10, 146, 159, 12},
};
constexpr int dialogWidth = 234;
constexpr int dialogHeight = 167;

// Pictures of OK, Cancel and Help, in pixels, above the buttons' texts.
constexpr int commandIconSize = 24;

// The command file the dialog selects when it finds one of this name.
constexpr auto preselectedCommandFile = "DIR.TWL";

// The role of a file list item that holds the bytes of an entry from the command line.
constexpr int entryBytesRole = Qt::UserRole;

QRect toPixels(const QFontMetrics& metrics, int x, int y, int width, int height) {
  const int across = metrics.averageCharWidth();
  const int down = metrics.height();
  return {x * across / 4, y * down / 8, width * across / 4, height * down / 8};
}

// The file list's rows reach five units past the bottom of its frame, where the old
// platform drew the list over the frame's edge; here the list ends inside the frame.
QRect keptInside(QRect place, const QWidget& frame) {
  const int innerBottom = frame.height() - frame.contentsMargins().bottom() - 1;
  if (place.bottom() > innerBottom) place.setBottom(innerBottom);
  return place;
}

}  // namespace

MainDialog::MainDialog(ProgramState& program, HostState& state, UserPrompts& prompts,
                       const QStringList& commandDirectories, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::MainDialog>()), program_(program), state_(state),
      prompts_(prompts) {
  ui_->setupUi(this);
  ui_->okButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  ui_->cancelButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  ui_->helpButton998->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  for (QToolButton* button : {ui_->okButton1, ui_->cancelButton2, ui_->helpButton998})
    button->setIconSize(QSize(commandIconSize, commandIconSize));
  placeControls();
  connect(ui_->okButton1, &QAbstractButton::clicked, this, &MainDialog::run);
  connect(ui_->cancelButton2, &QAbstractButton::clicked, this, &MainDialog::abortOrClose);
  connect(ui_->helpButton998, &QAbstractButton::clicked, this, &MainDialog::help);
  connect(ui_->browseButton103, &QAbstractButton::clicked, this, &MainDialog::browse);
  connect(ui_->addButton106, &QAbstractButton::clicked, this, &MainDialog::add);
  connect(ui_->deleteButton107, &QAbstractButton::clicked, this, &MainDialog::deleteEntry);
  connect(ui_->fileList104, &QListWidget::itemDoubleClicked, this, &MainDialog::copyEntry);
  fillCommandBox(commandDirectories);
}

MainDialog::~MainDialog() = default;

void MainDialog::placeControls() {
  const QFontMetrics metrics(font());
  setFixedSize(toPixels(metrics, 0, 0, dialogWidth, dialogHeight).size());
  for (const DialogItem& item : dialogItems) {
    auto* control = findChild<QWidget*>(QLatin1String(item.objectName));
    QRect place = toPixels(metrics, item.x, item.y, item.width, item.height);
    // A sunken line needs two pixels, its dark and its light edge.
    place.setWidth(std::max(place.width(), 2));
    // A drop-down list's height includes its list; the closed box takes its own height.
    if (qobject_cast<QComboBox*>(control) != nullptr) place.setHeight(control->sizeHint().height());
    QWidget* frame = control->parentWidget();
    place.translate(-frame->mapTo(this, QPoint(0, 0)));
    if (qobject_cast<QGroupBox*>(frame) != nullptr) place = keptInside(place, *frame);
    control->setGeometry(place);
  }
}

// The command files of each directory once, a directory named twice listed once.
void MainDialog::fillCommandBox(const QStringList& commandDirectories) {
  QStringList listed;
  for (const QString& directory : commandDirectories) {
    const QString path = QDir(directory).canonicalPath();
    if (path.isEmpty() || listed.contains(path)) continue;
    listed << path;
    ui_->commandBox101->addItems(QDir(path).entryList({QStringLiteral("*.twl")}, QDir::Files | QDir::Hidden,
                                                      QDir::Name | QDir::IgnoreCase));
  }
  int selected = -1;
  for (int index = 0; index < ui_->commandBox101->count() && selected < 0; ++index) {
    if (ui_->commandBox101->itemText(index).startsWith(QLatin1String(preselectedCommandFile),
                                                        Qt::CaseInsensitive))
      selected = index;
  }
  ui_->commandBox101->setCurrentIndex(selected);
}

void MainDialog::selectCommandFile(const QString& name) {
  int index = ui_->commandBox101->findText(name);
  if (index < 0) {
    ui_->commandBox101->addItem(name);
    index = ui_->commandBox101->count() - 1;
  }
  ui_->commandBox101->setCurrentIndex(index);
}

// Entries are kept in order without regard to case; an equal entry goes after the
// entries already there. Gives the row it took.
int MainDialog::insertEntry(const QString& entry) {
  QListWidget* list = ui_->fileList104;
  int row = 0;
  while (row < list->count() && QString::compare(list->item(row)->text(), entry, Qt::CaseInsensitive) <= 0)
    ++row;
  list->insertItem(row, entry);
  return row;
}

void MainDialog::addEntry(const QString& entry) { insertEntry(entry); }

void MainDialog::addEntryBytes(const std::string& entry) {
  const QByteArray bytes = QByteArray::fromStdString(entry);
  ui_->fileList104->item(insertEntry(QString::fromLocal8Bit(bytes)))->setData(entryBytesRole, bytes);
}

// An entry runs with the bytes it came with, when it came from the command line.
std::vector<std::string> MainDialog::entries() const {
  std::vector<std::string> result;
  for (int row = 0; row < ui_->fileList104->count(); ++row) {
    const QListWidgetItem* item = ui_->fileList104->item(row);
    const QVariant bytes = item->data(entryBytesRole);
    result.push_back(bytes.isValid() ? bytes.toByteArray().toStdString() : item->text().toStdString());
  }
  return result;
}

void MainDialog::run() {
  if (ended_) return;
  if (busy_) return prompts_.warn(this, tr("Tarnwell"), tr("Already Executing!"));
  const QComboBox* box = ui_->commandBox101;
  runGuarded(box->currentIndex() < 0 ? std::string() : box->currentText().toStdString());
}

// The whole run counts as busy, the loading of the command file included: a script
// error found while loading writes its report to the console, which lets commands run.
// No exception may leave here into the event loop.
void MainDialog::runGuarded(const std::string& name) {
  busy_ = true;
  emit runStarting();
  const RunOutcome outcome = runCommandFile(program_, state_, *this, name, entries());
  ended_ = outcome.endsProgram;
  if (ended_ && !outcome.report.empty()) program_.console.write(outcome.report + "\n");
  program_.console.flush();
  busy_ = false;
  if (ended_) endProgram(toInt(outcome.exitCode));
}

void MainDialog::abortOrClose() {
  if (ended_) return;
  if (!busy_) return endProgram(0);
  showHostError(state_, *this, userAbortMessage);
  emit runCancelled();
}

void MainDialog::endProgram(int exitCode) {
  ended_ = true;
  hide();
  if (helpWindow_ != nullptr) helpWindow_->close();
  emit programEnded(exitCode);
}

// The index first, then the first topic, so that Back leads from the topic to the index.
void MainDialog::help() {
  if (helpWindow_ == nullptr) helpWindow_ = std::make_unique<HelpWindow>();
  helpWindow_->showContents();
  helpWindow_->showContext(1);
}

// Browsing leaves the current directory where the chosen file is, so that relative
// masks and command-file names of the next run are taken from there.
void MainDialog::browse() {
  if (ended_) return;
  if (busy_) return prompts_.warn(this, tr("Tarnwell"), tr("Please wait to execution end!"));
  const QString path = prompts_.chooseFile(this);
  if (path.isEmpty()) return;
  QDir::setCurrent(QFileInfo(path).absolutePath());
  ui_->entryField102->setText(path);
}

void MainDialog::add() { addEntry(ui_->entryField102->text()); }

// No entry stays selected: the list would select the neighbour that moved into the
// place, and a second Delete would remove that one too.
void MainDialog::deleteEntry() {
  QListWidget* list = ui_->fileList104;
  qDeleteAll(list->selectedItems());
  list->setCurrentItem(nullptr);
  list->clearSelection();
}

void MainDialog::copyEntry() {
  if (const QListWidgetItem* item = ui_->fileList104->currentItem()) ui_->entryField102->setText(item->text());
}

void MainDialog::showHostErrorBox(std::string_view message) {
  prompts_.warn(this, tr("Tarnwell Error"), QString::fromUtf8(message.data(), qsizetype(message.size())));
}

void MainDialog::showMissingEntry(std::string_view entry) {
  program_.console.write(missingEntryMessage(entry) + "\n");
}

void MainDialog::showNote(std::string_view note) { program_.console.write(std::string(note) + "\n"); }

void MainDialog::showProgress(int percent) { ui_->progressMeter105->setValue(std::clamp(percent, 0, 100)); }

void MainDialog::reject() { abortOrClose(); }

// Enter presses the focused button, and OK anywhere else, as in every dialog.
void MainDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || event->modifiers() != Qt::NoModifier) return QDialog::keyPressEvent(event);
  auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
  (focused != nullptr ? focused : ui_->okButton1)->click();
}

// The window's close button is Cancel: during a run it asks for the stop and leaves the
// dialog, and all the run works on, in place.
void MainDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  abortOrClose();
}

}  // namespace tarnwell::gui
