#include "gui/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <string_view>

// The help pages are compiled into the program's library; a static library's resources
// must be registered by hand.
static void registerHelpResources() { Q_INIT_RESOURCE(help); }

namespace tarnwell::gui {

namespace {

// Context numbers of the help topics, as the dialog asks for them.
struct HelpTopic {
  int context;            // the number the caller names
  std::string_view page;  // the page of the topic, beside the index
};

constexpr HelpTopic helpTopics[] = {
    {1, "guide.html"},
};

QPushButton* addButton(QHBoxLayout* bar, const QStyle* style, const QString& text,
                       QStyle::StandardPixmap icon) {
  auto* button = new QPushButton(style->standardIcon(icon), text);
  bar->addWidget(button);
  return button;
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser) {
  registerHelpResources();
  setWindowTitle(tr("Tarnwell Help"));
  browser_->setObjectName(QStringLiteral("helpBrowser"));
  browser_->setOpenExternalLinks(true);
  // The browser does not follow a page's stylesheet link; the pages' look is given to
  // every page it shows.
  QFile styleSheet(QStringLiteral(":/help/help.css"));
  if (styleSheet.open(QIODevice::ReadOnly))
    browser_->document()->setDefaultStyleSheet(QString::fromUtf8(styleSheet.readAll()));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  layout->addLayout(bar);
  layout->addWidget(browser_);
  QPushButton* contents = addButton(bar, style(), tr("&Contents"), QStyle::SP_DirHomeIcon);
  QPushButton* back = addButton(bar, style(), tr("&Back"), QStyle::SP_ArrowBack);
  QPushButton* forward = addButton(bar, style(), tr("&Forward"), QStyle::SP_ArrowForward);
  bar->addStretch();
  connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  back->setEnabled(false);
  forward->setEnabled(false);
  resize(760, 640);
}

QUrl HelpWindow::contentsUrl() { return QUrl(QStringLiteral("qrc:/help/index.html")); }

void HelpWindow::showContents() { showPage(contentsUrl()); }

void HelpWindow::showContext(int context) {
  const auto* topic = std::find_if(std::begin(helpTopics), std::end(helpTopics),
                                   [context](const HelpTopic& t) { return t.context == context; });
  if (topic == std::end(helpTopics)) return showContents();
  showPage(contentsUrl().resolved(QUrl(QString::fromUtf8(topic->page.data(), qsizetype(topic->page.size())))));
}

QUrl HelpWindow::source() const { return browser_->source(); }

void HelpWindow::showPage(const QUrl& page) {
  browser_->setSource(page);
  show();
  raise();
  activateWindow();
}

}  // namespace tarnwell::gui
