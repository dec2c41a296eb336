#include "app/Unit1.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>

#include "app/Appearance.h"
#include "app/BitmapConversion.h"
#include "app/Settings.h"
#include "app/SymbolOutlines.h"
#include "generated/Version.h"
#include "imageio/BitmapView.h"
#include "imageio/ImageLoader.h"

// Resources compiled into a static library are registered by hand; the registration function
// lives in the global namespace.
static void registerTavoliResources() {
  Q_INIT_RESOURCE(tavoli);
}

namespace tavoli::app {

namespace {

constexpr int kClientWidth = 506;
constexpr int kClientHeight = 508;
constexpr int kGroupBox1Height = 57;
constexpr int kLabel1Left = 184;
constexpr int kLabel1Top = 176;
constexpr int kLabel1Width = 112;
constexpr int kLabel1MaxWidth = kClientWidth - kLabel1Left - 16;
constexpr int kLabel1MinHeight = 16;

const char16_t kNoPictureOnClipboard[] = u"剪贴板中没有图片!";
const char kUnreadable[] = "Unreadable!";

// Button-style tabs: each tab looks like a push button, the selected one pressed, and the page
// has no frame of its own.
const char kTabsAsButtons[] =
    "QTabWidget::pane { border: none; }"
    "QTabBar::tab { background: palette(button); border: 1px solid palette(dark);"
    " border-radius: 3px; padding: 3px 12px; margin: 2px 2px 2px 0px; min-width: 40px; }"
    "QTabBar::tab:selected { background: palette(mid); }"
    "QTabBar::tab:hover:!selected { background: palette(midlight); }";

void ensureResources() {
  static const bool registered = (registerTavoliResources(), true);
  static_cast<void>(registered);
}

// A decoded text as the memo should hold it: a CR LF pair is one line break (the text editor
// would otherwise show it as two).
QString memoTextOf(const std::string& utf8) {
  QString text = QString::fromUtf8(utf8);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// The memo's text with line breaks as '\n' and every other character unchanged (plain-text
// export would turn no-break spaces into spaces).
QString memoTextOf(const QPlainTextEdit& memo) {
  QString text = memo.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// Shows the busy cursor while a scan blocks the window.
class BusyCursor final {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

  ~BusyCursor() { QApplication::restoreOverrideCursor(); }

  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

QString chooseFileWithDialog(QWidget* owner, const QString& filter) {
  return QFileDialog::getOpenFileName(owner, QString(), QString(), toQtNameFilter(filter));
}

void showMessageBox(QWidget* /*owner*/, MessageKind kind, const QString& text) {
  // No parent: the box is centred on the screen rather than on the window.
  QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                  QString::fromUtf8(kProgramTitle), text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

bool openWithDesktop(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

}  // namespace

QString toQtNameFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns =
        parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    const QString description = parts[i].isEmpty() ? patterns : parts[i];
    filters.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

TForm1Services defaultServices() {
  TForm1Services services;
  services.chooseFile = chooseFileWithDialog;
  services.showMessage = showMessageBox;
  services.openUrl = openWithDesktop;
  services.readBarcodes = tavoli::readBarcodes;
  return services;
}

TForm1::TForm1(TForm1Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      StatusBar1(this),
      Button1(this),
      Edit_SoftVer(this),
      Button2(this),
      PageControl1(this),
      TabSheet1Layout(&TabSheet1),
      GroupBox1(&TabSheet1),
      Edit1(&GroupBox1),
      Button3(&GroupBox1),
      Button4(&GroupBox1),
      GroupBox2(&TabSheet1),
      Image1(&GroupBox2),
      Memo1(&GroupBox2),
      Button5(&GroupBox2),
      Label1(&TabSheet2),
      FServices(std::move(services)) {
  ensureResources();
  layOutControls();
  connect(&Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(&Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(&Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(&Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(&Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::layOutControls() {
  // The controls answer to their form names, for QObject::findChild and for accessibility tools.
  for (const auto& [control, name] :
       std::initializer_list<std::pair<QWidget*, const char*>>{{&StatusBar1, "StatusBar1"},
                                                               {&Button1, "Button1"},
                                                               {&Edit_SoftVer, "Edit_SoftVer"},
                                                               {&Button2, "Button2"},
                                                               {&PageControl1, "PageControl1"},
                                                               {&TabSheet1, "TabSheet1"},
                                                               {&GroupBox1, "GroupBox1"},
                                                               {&Edit1, "Edit1"},
                                                               {&Button3, "Button3"},
                                                               {&Button4, "Button4"},
                                                               {&GroupBox2, "GroupBox2"},
                                                               {&Image1, "Image1"},
                                                               {&Memo1, "Memo1"},
                                                               {&Button5, "Button5"},
                                                               {&TabSheet2, "TabSheet2"},
                                                               {&Label1, "Label1"}}) {
    control->setObjectName(QString::fromLatin1(name));
  }
  setObjectName(QStringLiteral("Form1"));
  setFixedSize(kClientWidth, kClientHeight);
  setFont(songtiFont(12));

  StatusBar1.setSizeGripEnabled(false);
  StatusBar1.setGeometry(0, kClientHeight - 19, kClientWidth, 19);
  StatusPanel1.setFixedWidth(50);
  StatusBar1.addWidget(&StatusPanel1);

  Button1.setGeometry(407, 458, 75, 25);
  Button1.setText(QStringLiteral("退出"));
  Edit_SoftVer.setGeometry(8, 462, 121, 20);
  Edit_SoftVer.setText(QString::fromLatin1(kShortVersion));
  Edit_SoftVer.hide();
  Button2.setGeometry(317, 458, 75, 25);
  Button2.setText(QStringLiteral("软件更新"));

  PageControl1.setGeometry(0, 0, kClientWidth, 452);
  PageControl1.setStyleSheet(QString::fromLatin1(kTabsAsButtons));
  PageControl1.addTab(&TabSheet1, QString());
  PageControl1.addTab(&TabSheet2, QStringLiteral("关于"));
  PageControl1.setCurrentWidget(&TabSheet1);

  // Group box 1 keeps its height at the top of the page, group box 2 takes the rest.
  TabSheet1Layout.setContentsMargins(0, 0, 0, 0);
  TabSheet1Layout.setSpacing(0);
  TabSheet1Layout.addWidget(&GroupBox1);
  TabSheet1Layout.addWidget(&GroupBox2, 1);
  GroupBox1.setFixedHeight(kGroupBox1Height);
  GroupBox1.setTitle(QStringLiteral("请加载或者粘贴二维码图像"));
  Edit1.setGeometry(24, 21, 225, 20);
  Button3.setGeometry(255, 19, 75, 25);
  Button3.setText(QStringLiteral("浏览"));
  Button4.setGeometry(352, 19, 75, 25);
  Button4.setText(QStringLiteral("粘贴"));

  Image1.setGeometry(24, 24, 281, 265);
  Image1.setScaledContents(true);
  Image1.setPixmap(QPixmap(QStringLiteral(":/tavoli/placeholder.png")));
  Memo1.setGeometry(24, 295, 281, 57);
  Button5.setGeometry(352, 304, 75, 25);
  Button5.setText(QStringLiteral("复制"));

  // A web address has few places to wrap: the label widens up to the page's edge before it
  // wraps, and grows downwards as an auto-sized label does, so the address is never cut.
  Label1.setFont(songtiFont(16));
  Label1.setWordWrap(true);
  Label1.setText(aboutAddress());
  Label1.setTextInteractionFlags(Qt::TextSelectableByMouse);
  const int oneLine = Label1.fontMetrics().horizontalAdvance(Label1.text()) + 1;
  const int labelWidth = std::clamp(oneLine, kLabel1Width, kLabel1MaxWidth);
  Label1.setGeometry(kLabel1Left, kLabel1Top, labelWidth,
                     std::max(kLabel1MinHeight, Label1.heightForWidth(labelWidth)));

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TForm1::FormCreate() {
  FProductCode = QStringLiteral("VM");
  FTitle = QString::fromUtf8(kProgramTitle);
  setWindowTitle(FTitle + Edit_SoftVer.text());
  PageControl1.setTabText(PageControl1.indexOf(&TabSheet1), FTitle);
}

void TForm1::Button1Click() {
  close();
}

QUrl TForm1::updatePageUrl() const {
  return QUrl(updatePageAddress() + FProductCode + Edit_SoftVer.text(), QUrl::TolerantMode);
}

void TForm1::Button2Click() {
  guarded([this] { static_cast<void>(FServices.openUrl(updatePageUrl())); });
}

void TForm1::Button3Click() {
  guarded([this] {
    const QString path = FServices.chooseFile(this, QString::fromUtf8(kOpenDialogFilter));
    if (path.isEmpty()) {
      return;
    }
    // The file name's own bytes, whatever characters it holds.
    const Platform::TBitmap bitmap =
        imageio::loadImageFile(std::filesystem::path(QFile::encodeName(path).toStdString()));
    showPicture(bitmap);
    scanAndShow(bitmap);
  });
}

void TForm1::Button4Click() {
  guarded([this] {
    // Offscreen and on some desktops an empty clipboard has no data object at all.
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData();
    QImage image;
    if (contents != nullptr && contents->hasImage()) {
      image = qvariant_cast<QImage>(contents->imageData());
    }
    if (image.isNull()) {
      showMessage(MessageKind::Notice, QString::fromUtf16(kNoPictureOnClipboard));
      return;
    }
    const Platform::TBitmap bitmap = toBitmap(image);
    showPicture(bitmap);
    scanAndShow(bitmap);
  });
}

void TForm1::Button5Click() {
  guarded([this] {
    Memo1.selectAll();
    QGuiApplication::clipboard()->setText(memoTextOf(Memo1));
  });
}

void TForm1::showPicture(const Platform::TBitmap& bitmap) {
  FShownPicture = toQImage(bitmap);
  Image1.setPixmap(QPixmap::fromImage(FShownPicture));
}

void TForm1::scanAndShow(const Platform::TBitmap& bitmap) {
  const BusyCursor busy;
  // Light-on-dark labels are common enough that a picture with nothing found is worth one more
  // read inverted; the engine's own default leaves that to the caller.
  ReaderOptions options;
  options.tryInverted = true;
  const std::vector<Barcode> barcodes = FServices.readBarcodes(imageio::viewOf(bitmap), options);
  if (barcodes.empty()) {
    Memo1.setPlainText(QString::fromLatin1(kUnreadable));
    return;
  }
  QStringList lines;
  for (const Barcode& barcode : barcodes) {
    lines.append(memoTextOf(barcode.text));
  }
  Memo1.setPlainText(lines.join(QLatin1Char('\n')));
  Image1.setPixmap(QPixmap::fromImage(withOutlines(FShownPicture, barcodes, Image1.size())));
}

void TForm1::guarded(const std::function<void()>& command) {
  // Exceptions must not unwind through Qt's event loop; the scan's objects are already released
  // by the time one gets here. The box is shown after the handler has finished with the error.
  QString failure;
  try {
    command();
    return;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = QStringLiteral("Unknown error");
  }
  showMessage(MessageKind::Error, failure);
}

void TForm1::showMessage(MessageKind kind, const QString& text) {
  if (FServices.showMessage) {
    FServices.showMessage(this, kind, text);
  }
}

}  // namespace tavoli::app
