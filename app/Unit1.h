// The main window: load or paste a picture, read its codes, copy the text, open the update page.
#pragma once

#include <functional>
#include <vector>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <tavoli/Barcode.h>
#include <tavoli/ImageView.h>
#include <tavoli/ReadBarcodes.h>
#include <tavoli/ReaderOptions.h>

#include "engine/Platform/Bitmap.h"

namespace tavoli::app {

// The program title: the window caption starts with it, and the single-instance lock and the
// message boxes are named after it.
inline constexpr char kProgramTitle[] = "Tavoli";

// The file-open dialog's filter, in the "description|pattern;pattern" form.
inline constexpr char kOpenDialogFilter[] = "图像文件(*.jpg;*.png;*.gif)|*.jpg;*.png;*.gif";

// The same filter in the form QFileDialog understands: pairs separated by ";;", each
// "description (pattern pattern)". An empty description falls back to the patterns.
[[nodiscard]] QString toQtNameFilter(const QString& filter);

enum class MessageKind : unsigned char {
  Notice,  // something the user should know ("no picture on the clipboard")
  Error    // a command failed; the text is the error's
};

// What the window needs from the desktop, replaceable so that tests run without dialogs,
// browsers or modal boxes.
struct TForm1Services {
  // Shows the file-open dialog; returns the chosen path, or an empty string when the user
  // cancels. `filter` is in the "description|pattern;pattern" form.
  std::function<QString(QWidget* owner, const QString& filter)> chooseFile;
  // Shows a message box centred on the screen and returns when the user has closed it.
  std::function<void(QWidget* owner, MessageKind kind, const QString& text)> showMessage;
  // Hands a web address to the default browser; true when a browser was started.
  std::function<bool(const QUrl& url)> openUrl;
  // Reads every symbol of a picture (the engine's readBarcodes).
  std::function<std::vector<Barcode>(const ImageView& image, const ReaderOptions& options)>
      readBarcodes = tavoli::readBarcodes;
};

// The real dialog, message box, browser and reader.
[[nodiscard]] TForm1Services defaultServices();

// The program's only window. The controls keep the names the form has always had and are public
// like a form's published fields; the window owns all of them. Every command runs to its end on
// the GUI thread (a scan blocks the window while it runs) and reports failures in a message box
// instead of letting an exception reach Qt's event loop.
class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(TForm1Services services = defaultServices(), QWidget* parent = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Window creation: the caption from the title and the version field, the first page's title.
  void FormCreate();
  // Exit: closes the window, which ends the program.
  void Button1Click();
  // Update page: opens the update address followed by the product code and the version text.
  void Button2Click();
  // Load from file and scan.
  void Button3Click();
  // Paste from the clipboard and scan.
  void Button4Click();
  // Copies the memo's whole text to the clipboard as text.
  void Button5Click();

  // The address Button2Click opens.
  [[nodiscard]] QUrl updatePageUrl() const;

  // Declared parent before child: members are destroyed in reverse order, so every child widget
  // has left its parent before the parent goes.
  QStatusBar StatusBar1;
  QLabel StatusPanel1;
  QPushButton Button1;
  QLineEdit Edit_SoftVer;
  QPushButton Button2;
  QTabWidget PageControl1;
  QWidget TabSheet1;
  QVBoxLayout TabSheet1Layout;
  QGroupBox GroupBox1;
  QLineEdit Edit1;
  QPushButton Button3;
  QPushButton Button4;
  QGroupBox GroupBox2;
  QLabel Image1;
  QPlainTextEdit Memo1;
  QPushButton Button5;
  QWidget TabSheet2;
  QLabel Label1;

 private:
  void layOutControls();
  void showPicture(const Platform::TBitmap& bitmap);
  // Reads every symbol of `bitmap`, lists their texts in the memo, one per line, or
  // "Unreadable!", and draws their outlines over the picture on show.
  void scanAndShow(const Platform::TBitmap& bitmap);
  // Runs a command, turning whatever it throws into an error message box.
  void guarded(const std::function<void()>& command);
  void showMessage(MessageKind kind, const QString& text);

  TForm1Services FServices;
  // The picture on show without outlines, kept to draw the outlines of its scan on a copy.
  QImage FShownPicture;
  QString FProductCode;
  QString FTitle;
};

}  // namespace tavoli::app
