/*
 * Drives the main window as a user would, by clicking its buttons, and checks the memo, the
 * picture, the clipboard and the messages. The window reaches the desktop through TForm1Services,
 * which the tests replace with functions that record each call in a shared Desktop and answer at
 * once. Some tests also replace the barcode reader to get fixed results or a failure; the others
 * decode real pictures. The clipboard is the application's own and outlives a test, so the fixture
 * clears it before each one.
 */
#include "app/Unit1.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QRawFont>
#include <QString>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/Appearance.h"
#include "app/Settings.h"
#include "app/SymbolOutlines.h"
#include "generated/Version.h"
#include "tests/app/QtPrinters.h"

namespace tavoli::app {
namespace {

const QString kHelloPicture = QStringLiteral(TAVOLI_EXAMPLES_DIR "/qr-hello.png");
const QString kHelloText = QStringLiteral("Hello from Tavoli");
// Flat colour blocks: pictures without any code.
const QString kPictureWithoutCode = QStringLiteral(TAVOLI_FIXTURES_DIR "/images/png-rgb8.png");
const QString kJpegWithoutCode = QStringLiteral(TAVOLI_FIXTURES_DIR "/images/jpeg-baseline.jpg");
const QString kGifWithoutCode = QStringLiteral(TAVOLI_FIXTURES_DIR "/images/gif-plain.gif");
// A QR Code beside a Data Matrix, over an EAN-13.
const QString kSeveralSymbols = QStringLiteral(TAVOLI_FIXTURES_DIR "/cli/several-symbols.png");
const QString kLightOnDark = QStringLiteral(TAVOLI_FIXTURES_DIR "/cli/light-on-dark-qr.png");

struct Message {
  MessageKind kind;
  QString text;
};

// What the window asked of the desktop, and the answer its next file dialog gets.
struct Desktop {
  // The path the user picks; a null string stands for a cancelled dialog.
  QString nextFile;
  std::vector<QString> filters;
  std::vector<Message> messages;
  std::vector<QUrl> openedUrls;
};

// Each function holds its own share of the Desktop, so the record lives as long as any form that
// uses it. The reader is left at its default, and tests that need fixed results replace it before
// building the form.
TForm1Services recordingServices(const std::shared_ptr<Desktop>& desktop) {
  TForm1Services services;
  services.chooseFile = [desktop](QWidget*, const QString& filter) {
    desktop->filters.push_back(filter);
    return desktop->nextFile;
  };
  services.showMessage = [desktop](QWidget*, MessageKind kind, const QString& text) {
    desktop->messages.push_back({kind, text});
  };
  services.openUrl = [desktop](const QUrl& url) {
    desktop->openedUrls.push_back(url);
    return true;
  };
  return services;
}

// A QR Code symbol holding `text`, outlined by the square from (left, top) of side `side`.
Barcode symbol(std::string text, float left = 0.0f, float top = 0.0f, float side = 0.0f) {
  // With the default side of 0 all four corners fall on one point, which is enough for tests that
  // look only at the text.
  Barcode barcode;
  barcode.format = BarcodeFormat::QR_CODE;
  barcode.text = std::move(text);
  barcode.position = {Point{left, top}, Point{left + side, top}, Point{left + side, top + side},
                      Point{left, top + side}};
  return barcode;
}

// A reader that finds `barcodes` in any picture (or, with `fail` set, throws as a read does
// when memory runs out).
std::function<std::vector<Barcode>(const ImageView&, const ReaderOptions&)> readerFinding(
    std::vector<Barcode> barcodes, std::shared_ptr<bool> fail = nullptr) {
  // The flag is shared, not copied, so a test can switch the failure off after the reader has
  // moved into the form.
  return [barcodes = std::move(barcodes), fail](const ImageView&, const ReaderOptions&) {
    if (fail && *fail) {
      throw std::invalid_argument("unknown character set");
    }
    return barcodes;
  };
}

bool isOutlineColour(QColor colour) {
  // The limits leave room for pixels blended at the edge of a line. Grey, black and white can't
  // pass, because their three channels are equal.
  return colour.red() > 180 && colour.green() < 110 && colour.blue() < 110;
}

QImage shownPicture(const TForm1& form) {
  // One common format lets callers compare pixels and whole images whatever format the pixmap uses
  // inside.
  return form.Image1.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

class TForm1Test : public ::testing::Test {
 protected:
  void SetUp() override { QGuiApplication::clipboard()->clear(); }

  void click(QPushButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

  void load(TForm1& form, const QString& path) {
    // Set before the click, because the dialog function is called while the click is being
    // handled.
    desktop->nextFile = path;
    click(form.Button3);
  }

  // GoogleTest builds a new fixture for each test, so records never carry over. Within one test,
  // though, all forms share this object.
  std::shared_ptr<Desktop> desktop = std::make_shared<Desktop>();
};

TEST_F(TForm1Test, StartsWithCaptionFromTitleAndVersionAndTheTitledFirstPage) {
  TForm1 form(recordingServices(desktop));
  // The version follows the title directly, with no space between.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Tavoli") + QString::fromLatin1(kShortVersion));
  EXPECT_EQ(form.PageControl1.currentWidget(), &form.TabSheet1);
  EXPECT_EQ(form.PageControl1.tabText(0), QStringLiteral("Tavoli"));
  EXPECT_EQ(form.PageControl1.tabText(1), QStringLiteral("关于"));
  EXPECT_TRUE(form.Edit_SoftVer.isHidden());
  EXPECT_EQ(form.Label1.text(), aboutAddress());
  EXPECT_TRUE(form.Memo1.toPlainText().isEmpty());
  // Fixed size, and no maximize box.
  EXPECT_EQ(form.minimumSize(), QSize(506, 508));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form.maximumSize(), QSize(506, 508));
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  // The placeholder picture comes from the compiled-in resources.
  const QPixmap placeholder = form.Image1.pixmap();
  EXPECT_EQ(placeholder.size(), QSize(423, 443));
  EXPECT_TRUE(placeholder.hasAlphaChannel());
  EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(TForm1Test, EveryControlFitsInsideItsPage) {
  TForm1 form(recordingServices(desktop));
  form.show();
  // Positions are final only once the window has been laid out and shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (int page = 0; page < form.PageControl1.count(); ++page) {
    form.PageControl1.setCurrentIndex(page);
    // Lets the page change take effect before any geometry is read.
    QApplication::processEvents();
    for (QWidget* control : std::initializer_list<QWidget*>{
             &form.GroupBox1, &form.GroupBox2, &form.Edit1, &form.Button3, &form.Button4,
             &form.Image1, &form.Memo1, &form.Button5, &form.Label1, &form.Button1, &form.Button2,
             &form.StatusBar1}) {
      // Controls on the other page are not visible now; they get their turn when that page is
      // current.
      if (!control->isVisible()) {
        continue;
      }
      SCOPED_TRACE(control->objectName().toStdString());
      // A control's geometry is relative to its parent, so it has to be mapped before it is
      // compared with the window.
      const QRect onWindow(control->mapTo(&form, QPoint(0, 0)), control->size());
      EXPECT_TRUE(form.rect().contains(onWindow));
      // A parent clips its children, so a control could lie inside the window and still be cut off
      // by its group box or page.
      EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()));
    }
  }
  // The About address wraps at most where it can and is never cut off.
  const QRect needed = form.Label1.fontMetrics().boundingRect(
      QRect(0, 0, form.Label1.width(), 1000), Qt::TextWordWrap, form.Label1.text());
  // The text was measured at the label's width with up to 1000 pixels of height, so the rectangle
  // shows the height the wrapped text really needs.
  EXPECT_TRUE(form.Label1.contentsRect().contains(needed));
}

TEST_F(TForm1Test, ChineseTextsHaveGlyphsInTheWindowFont) {
  // An empty result means no suitable font was found, and the glyph checks below would then fail
  // for a reason outside the program.
  ASSERT_FALSE(installSongtiSubstitutes().isEmpty()) << "no CJK font installed";
  TForm1 form(recordingServices(desktop));
  // The last string is the notice for a clipboard without a picture; it belongs to no control, so
  // it is added by hand.
  const QString texts = form.Button1.text() + form.Button2.text() + form.Button3.text() +
                        form.Button4.text() + form.Button5.text() + form.GroupBox1.title() +
                        form.PageControl1.tabText(1) + QStringLiteral("剪贴板中没有图片!");
  // A raw font is one physical font. It answers for its own glyphs, without the fallback fonts Qt
  // would use when drawing text.
  const QRawFont font = QRawFont::fromFont(form.font());
  ASSERT_TRUE(font.isValid());
  for (const QChar character : texts) {
    SCOPED_TRACE(QString(character).toStdString());
    EXPECT_TRUE(font.supportsCharacter(character));
  }
}

TEST_F(TForm1Test, LoadShowsTheDecodedTextOrUnreadable) {
  struct Case {
    const char* name;
    QString file;
    QString memo;
  };

  const Case cases[] = {
      {"QR code in a PNG", kHelloPicture, kHelloText},
      {"light-on-dark QR code", kLightOnDark, QStringLiteral("Light on dark")},
      {"JPEG without a code", kJpegWithoutCode, QStringLiteral("Unreadable!")},
      {"GIF without a code", kGifWithoutCode, QStringLiteral("Unreadable!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1 form(recordingServices(desktop));
    load(form, c.file);
    EXPECT_EQ(form.Memo1.toPlainText(), c.memo);
    // The picture is kept at its own size, not scaled to the control.
    EXPECT_EQ(form.Image1.pixmap().size(), QImage(c.file).size());
    if (c.memo == QStringLiteral("Unreadable!")) {
      // Nothing outlined: the picture is shown as it is.
      EXPECT_TRUE(shownPicture(form) == QImage(c.file).convertToFormat(QImage::Format_RGB32));
    }
    ASSERT_FALSE(desktop->filters.empty());
    // The list grows with every case because the cases share one Desktop, so the newest entry is
    // the one to check. The filter arrives in its original form, with a bar between description
    // and patterns.
    EXPECT_EQ(desktop->filters.back(),
              QStringLiteral("图像文件(*.jpg;*.png;*.gif)|*.jpg;*.png;*.gif"));
    EXPECT_TRUE(desktop->messages.empty());
  }
}

TEST_F(TForm1Test, EverySymbolIsListedAndOutlined) {
  TForm1Services services = recordingServices(desktop);
  // The outlines span (20, 20) to (70, 70) and (100, 90) to (160, 150). The reader ignores the
  // picture, so these positions hold for any file.
  services.readBarcodes =
      readerFinding({symbol("first", 20, 20, 50), symbol("second", 100, 90, 60)});
  TForm1 form(std::move(services));
  load(form, kHelloPicture);
  EXPECT_EQ(form.Memo1.toPlainText(), QStringLiteral("first\nsecond"));
  // One block for each symbol: no empty line follows the last text.
  EXPECT_EQ(form.Memo1.blockCount(), 2);
  click(form.Button5);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first\nsecond"));

  const QImage shown = shownPicture(form);
  const QImage original = QImage(kHelloPicture).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), original.size());
  // The middle of each edge of both outlines is drawn; the rest of the picture is untouched.
  const QPoint onOutlines[] = {{45, 20},  {70, 45},   {45, 70},   {20, 45},
                               {130, 90}, {160, 120}, {130, 150}, {100, 120}};
  for (const QPoint point : onOutlines) {
    SCOPED_TRACE(testing::PrintToString(point));
    EXPECT_TRUE(isOutlineColour(shown.pixelColor(point)));
  }
  // The centres of both squares and two points outside them.
  for (const QPoint point : {QPoint(45, 45), QPoint(130, 120), QPoint(5, 170), QPoint(85, 82)}) {
    SCOPED_TRACE(testing::PrintToString(point));
    EXPECT_EQ(shown.pixel(point), original.pixel(point));
  }
  EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(TForm1Test, SymbolsOfARealPictureAreListed) {
  TForm1 form(recordingServices(desktop));
  load(form, kSeveralSymbols);
  QStringList lines = form.Memo1.toPlainText().split(QLatin1Char('\n'));
  // Sorted because the test does not depend on the order in which the reader reports symbols.
  lines.sort();
  EXPECT_EQ(lines,
            QStringList({QStringLiteral("5901234123457"), QStringLiteral("Data Matrix ECC 200"),
                         QStringLiteral("Tavoli first")}));
  // The file is grey, so every red pixel belongs to an outline.
  const QImage shown = shownPicture(form);
  int outlined = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      outlined += isOutlineColour(shown.pixelColor(x, y)) ? 1 : 0;
    }
  }
  // At least 480 pixels: three symbols with four edges each, at 40 pixels an edge. This is a lower
  // bound, so it does not pin the line width.
  EXPECT_GT(outlined, 3 * 4 * 40);
}

TEST_F(TForm1Test, CancellingTheDialogChangesNothing) {
  TForm1 form(recordingServices(desktop));
  load(form, kHelloPicture);
  // The key changes when the pixmap is replaced, even by one with the same content, so an equal
  // key later proves that the picture was left alone.
  const qint64 picture = form.Image1.pixmap().cacheKey();
  load(form, QString());
  // The dialog was asked for twice, so the second click did reach it and the cancelled answer was
  // what stopped the load.
  EXPECT_EQ(desktop->filters.size(), 2u);
  EXPECT_EQ(form.Memo1.toPlainText(), kHelloText);
  EXPECT_EQ(form.Image1.pixmap().cacheKey(), picture);
  EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(TForm1Test, LoadErrorIsShownAndTheWindowKeepsWorking) {
  TForm1 form(recordingServices(desktop));
  form.Memo1.setPlainText(QStringLiteral("earlier result"));
  const qint64 picture = form.Image1.pixmap().cacheKey();
  const QString notAPicture = QStringLiteral(TAVOLI_FIXTURES_DIR "/README.md");
  // A failed load must leave both the earlier text and the earlier picture, unlike a failed scan,
  // which happens after the picture has been replaced.
  load(form, notAPicture);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].kind, MessageKind::Error);
  // Only the path and the separator are fixed here; the reason after them is left open.
  EXPECT_TRUE(desktop->messages[0].text.startsWith(notAPicture + QStringLiteral(": ")));
  EXPECT_EQ(form.Memo1.toPlainText(), QStringLiteral("earlier result"));
  EXPECT_EQ(form.Image1.pixmap().cacheKey(), picture);

  load(form, kHelloPicture);
  EXPECT_EQ(form.Memo1.toPlainText(), kHelloText);
  // Still the one message from the failed load: a successful one adds none.
  EXPECT_EQ(desktop->messages.size(), 1u);
}

TEST_F(TForm1Test, EngineErrorIsShownAndTheWindowKeepsWorking) {
  // Starts out failing and is cleared further down, so the same form sees first an error and then
  // a success.
  auto fail = std::make_shared<bool>(true);
  TForm1Services services = recordingServices(desktop);
  services.readBarcodes = readerFinding({symbol("found")}, fail);
  TForm1 form(std::move(services));
  form.Memo1.setPlainText(QStringLiteral("earlier result"));
  load(form, kPictureWithoutCode);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].kind, MessageKind::Error);
  EXPECT_EQ(desktop->messages[0].text, QStringLiteral("unknown character set"));
  // The text is set only after a successful read, so the earlier result is still there.
  EXPECT_EQ(form.Memo1.toPlainText(), QStringLiteral("earlier result"));
  // The picture was loaded before the scan failed, so it stays on show.
  EXPECT_EQ(form.Image1.pixmap().size(), QImage(kPictureWithoutCode).size());

  *fail = false;
  load(form, kPictureWithoutCode);
  EXPECT_EQ(form.Memo1.toPlainText(), QStringLiteral("found"));
  EXPECT_EQ(desktop->messages.size(), 1u);
}

TEST_F(TForm1Test, PasteWithoutAPictureShowsTheMessageAndChangesNothing) {
  struct Case {
    const char* name;
    // The functions below capture nothing, so they convert to plain function pointers.
    void (*fill)(QClipboard&);
  };

  const Case cases[] = {
      {"text only",
       [](QClipboard& clipboard) {
         clipboard.setText(QStringLiteral("some text"));
       }},
      {"empty",
       [](QClipboard& clipboard) {
         clipboard.clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one Desktop; without this the second would count the first one's message
    // too.
    desktop->messages.clear();
    TForm1 form(recordingServices(desktop));
    form.Memo1.setPlainText(QStringLiteral("earlier result"));
    const qint64 picture = form.Image1.pixmap().cacheKey();
    // Filled just before the click, because the button reads the clipboard at that moment.
    c.fill(*QGuiApplication::clipboard());
    click(form.Button4);
    ASSERT_EQ(desktop->messages.size(), 1u);
    // An empty clipboard is no failure, so the message is a notice and not an error.
    EXPECT_EQ(desktop->messages[0].kind, MessageKind::Notice);
    EXPECT_EQ(desktop->messages[0].text, QStringLiteral("剪贴板中没有图片!"));
    EXPECT_EQ(form.Memo1.toPlainText(), QStringLiteral("earlier result"));
    EXPECT_EQ(form.Image1.pixmap().cacheKey(), picture);
  }
}

TEST_F(TForm1Test, PastedPictureIsShownAndScanned) {
  // The same code once opaque and once with its white made transparent: transparent pixels
  // must read as white, not as black.
  const QImage opaque(kHelloPicture);
  ASSERT_FALSE(opaque.isNull());
  // The format needs an alpha channel, or the transparent pixels set below could not be stored.
  QImage transparent = opaque.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < transparent.height(); ++y) {
    for (int x = 0; x < transparent.width(); ++x) {
      if (transparent.pixelColor(x, y) == Qt::white) {
        // Qt::transparent is black with alpha 0. Dropping the alpha would turn the background
        // black, and the dark modules would no longer stand out.
        transparent.setPixelColor(x, y, Qt::transparent);
      }
    }
  }
  for (const QImage& image : {opaque, transparent}) {
    SCOPED_TRACE(image.hasAlphaChannel() ? "transparent" : "opaque");
    TForm1 form(recordingServices(desktop));
    QGuiApplication::clipboard()->setImage(image);
    click(form.Button4);
    EXPECT_EQ(form.Memo1.toPlainText(), kHelloText);
    EXPECT_EQ(form.Image1.pixmap().size(), image.size());
    EXPECT_TRUE(desktop->messages.empty());
  }
}

TEST_F(TForm1Test, CopyPutsExactlyTheMemoTextOnTheClipboard) {
  struct Case {
    const char* name;
    // UTF-8 bytes as the reader delivers them; C2 A0 is the no-break space and must not become an
    // ordinary one.
    std::string decoded;
    QString copied;
    int lines;
  };

  const Case cases[] = {
      {"plain", "Hello", QStringLiteral("Hello"), 1},
      // A CR LF pair is one line break; a no-break space stays what it is.
      {"line breaks", "BEGIN:VCARD\r\nN:Li\xC2\xA0Wei\r\nEND:VCARD",
       QStringLiteral("BEGIN:VCARD\nN:Li") + QChar(0xA0) + QStringLiteral("Wei\nEND:VCARD"), 3},
      {"Chinese", "\xE4\xBD\xA0\xE5\xA5\xBD", QStringLiteral("你好"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1Services services = recordingServices(desktop);
    services.readBarcodes = readerFinding({symbol(c.decoded)});
    TForm1 form(std::move(services));
    load(form, kPictureWithoutCode);
    // The vCard has two CR LF pairs and so three lines; counting CR and LF separately would give
    // five.
    EXPECT_EQ(form.Memo1.blockCount(), c.lines);
    // Overwritten first, so a copy button that did nothing would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("stale"));
    click(form.Button5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The picture on show must not travel along with the text.
    EXPECT_FALSE(data->hasImage());
  }
}

TEST_F(TForm1Test, UpdateAddressEndsInProductCodeAndVersionField) {
  struct Case {
    QString version;
    QString query;
  };

  const Case cases[] = {
      {QStringLiteral("1.0"), QStringLiteral("?v=VM1.0")},
      {QStringLiteral("2.13"), QStringLiteral("?v=VM2.13")},
  };
  TForm1 form(recordingServices(desktop));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.toStdString());
    // Cleared in each round so that the count below covers one click.
    desktop->openedUrls.clear();
    // The field is hidden from the user, but the button reads it at each click, so a change takes
    // effect without a new form.
    form.Edit_SoftVer.setText(c.version);
    click(form.Button2);
    ASSERT_EQ(desktop->openedUrls.size(), 1u);
    const QString url = desktop->openedUrls[0].toString();
    EXPECT_TRUE(url.endsWith(c.query)) << url.toStdString();
    // The last three characters of the page address are cut off and the query, which begins with
    // the three characters "?v=", takes their place. The rest of the address must match exactly.
    EXPECT_EQ(url, updatePageAddress().chopped(3) + c.query);
  }
  EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(TForm1Test, ExitClosesTheWindow) {
  TForm1 form(recordingServices(desktop));
  form.show();
  ASSERT_TRUE(form.isVisible());
  // Closing is checked through visibility; the form itself lives on until the end of the test.
  click(form.Button1);
  EXPECT_FALSE(form.isVisible());
}

// The input is a list of description and pattern pairs separated by bars. In Qt's form the
// patterns stand in parentheses with spaces instead of semicolons, and pairs are joined by two
// semicolons, so "PNG|*.png|All|*.*" becomes two entries. Semicolons inside a description stay as
// they are. An empty description is replaced by the pattern itself, as in "*.bmp (*.bmp)".
TEST(TForm1, FilterBecomesQtNameFilter) {
  struct Case {
    QString filter;
    QString qt;
  };

  const Case cases[] = {
      {QStringLiteral("图像文件(*.jpg;*.png;*.gif)|*.jpg;*.png;*.gif"),
       QStringLiteral("图像文件(*.jpg;*.png;*.gif) (*.jpg *.png *.gif)")},
      {QStringLiteral("PNG|*.png|All|*.*"), QStringLiteral("PNG (*.png);;All (*.*)")},
      {QStringLiteral("|*.bmp"), QStringLiteral("*.bmp (*.bmp)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.toStdString());
    EXPECT_EQ(toQtNameFilter(c.filter), c.qt);
  }
}

}  // namespace
}  // namespace tavoli::app
