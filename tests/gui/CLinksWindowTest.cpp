// The links window: every link of a copy (or a drop) sized on shared connections, the
// table, its total and fit lines, the copy of its rows, sorting, and its end.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>

#include <chrono>
#include <string>

#include "Eventually.h"
#include "TestServers.h"
#include "ShownMainDialog.h"
#include "TestServices.h"
#include "links/CLinksWindow.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/MainDialogQueryLink.h"

using namespace std::chrono_literals;

namespace {

class LinksWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestServices::ClearStoredSettings();
    m_app->Languages().LoadLanguageFile("<main>", true);
    m_app->LoadSettings();
    m_app->Settings.AskEveryLink = true;
    m_server = TestServer::Http();
  }
  void TearDown() override {
    m_app->Settings.AskEveryLink = false;
    TestServices::ClearStoredSettings();
  }

  using Shown = ShownMainDialog;

  std::string Http(const std::string& path) const { return m_server->Url("http", path); }
  static void CopyText(const QString& text, const QString& html = {}) {
    auto* data = new QMimeData;
    data->setText(text);
    if (!html.isEmpty()) data->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(data);
  }
  static QTableView* Table(CLinksWindow& w) { return qobject_cast<QTableView*>(w.Control(CLinksWindow::IDC_LINK_TABLE)); }
  static QString Total(CLinksWindow& w) { return qobject_cast<QLabel*>(w.Control(CLinksWindow::IDC_LINK_TOTAL))->text(); }
  static QString Fit(CLinksWindow& w) { return qobject_cast<QLabel*>(w.Control(CLinksWindow::IDC_LINK_FIT))->text(); }
  static QStringList Column(CLinksWindow& w, int column) {
    QStringList texts;
    const auto* model = Table(w)->model();
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
    return texts;
  }

  TestServices* m_app = &TestServices::Get();
  std::unique_ptr<TestServer> m_server;
};

}  // namespace

// A pasted text with several links (one twice, one unanswered) opens the window: every size,
// the total and where it would fit; the rows copy as quorvane-size's list lines.
TEST_F(LinksWindowTest, APastedTextWithLinksIsSizedInTheLinksWindow) {
  Shown shown;
  const std::string a = Http("/file/20000"), b = Http("/file/300"), c = Http("/nothing-here"), d = Http("/file/1000");
  CopyText(QString::fromStdString("Downloads: " + a + ", " + b + " and (" + c + ").\n" + a + "\n" + d + "."));
  EXPECT_TRUE(shown.dialog.TakeURLFromClipboard(true));
  // The links are looked for beside the UI thread.
  ASSERT_TRUE(Eventually([&] { return shown.dialog.LinksWindow() != nullptr; }));
  CLinksWindow* links = shown.dialog.LinksWindow();
  EXPECT_TRUE(links->isVisible());
  EXPECT_EQ(links->windowTitle(), "Ссылки");
  EXPECT_EQ(Column(*links, CLinksWindow::kAddress),
            (QStringList{QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(c),
                         QString::fromStdString(d)}));
  ASSERT_TRUE(Eventually([&] { return !links->IsAsking(); }, 10s)) << Total(*links).toStdString();
  EXPECT_EQ(Column(*links, CLinksWindow::kSize), (QStringList{"20 000", "300", "", "1 000"}));
  EXPECT_EQ(Column(*links, CLinksWindow::kName), (QStringList{"20000", "300", "nothing-here", "1000"}));
  EXPECT_EQ(Column(*links, CLinksWindow::kVerdict)[0], "Ответ получен.");
  EXPECT_EQ(Column(*links, CLinksWindow::kVerdict)[2], "Файл не найден!");
  EXPECT_EQ(Total(*links).toStdString(), "Всего: 20.8 KiB (21 300 байт) в файлах: 3; без размера: 1");
  EXPECT_TRUE(Fit(*links).startsWith("Поместится в ")) << Fit(*links).toStdString();
  // The main window's own query is untouched: nothing went into its URL box.
  EXPECT_EQ(qobject_cast<QLineEdit*>(shown.dialog.Control(CMainDialog::IDC_URL))->text(), "");

  // Sorted by size as numbers, the row without a size first; the copy follows the table.
  Table(*links)->horizontalHeader()->setSortIndicator(CLinksWindow::kSize, Qt::AscendingOrder);
  EXPECT_EQ(Column(*links, CLinksWindow::kSize), (QStringList{"", "300", "1 000", "20 000"}));
  Table(*links)->selectAll();
  EXPECT_EQ(links->SelectedLines().toStdString(), "\tФайл не найден!\t" + c + "\n300\tОтвет получен.\t" + b +
                                                      "\n1000\tОтвет получен.\t" + d + "\n20000\tОтвет получен.\t" +
                                                      a + "\n");
  QTest::keyClick(Table(*links), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->hasFormat(CLinksWindow::kOwnCopyFormat));
  EXPECT_EQ(copied->text(), links->SelectedLines());
  // The watcher leaves the window's own copy: no new list, nothing in the URL box.
  EXPECT_FALSE(shown.dialog.TakeURLFromClipboard(false));
  EXPECT_EQ(Table(*links)->model()->rowCount(), 4);
}

// A browser's copy of a part of a page: its anchors, against the fragment's base; the text
// beside it is not read. One link, or the setting off, is the one-address rule as ever.
TEST_F(LinksWindowTest, AnHtmlCopyGivesItsAnchorsAndOneLinkIsOneAddress) {
  Shown shown;
  const std::string base = Http("/");
  CopyText("not read",
           QString::fromStdString("<html><head><base href=\"" + base + "\"></head><body><!--StartFragment-->"
                                  "<a href=\"file/10\">ten</a> <a href=\"" + Http("/file/20") +
                                  "\">twenty</a> <a href=\"mailto:a@b\">mail</a><!--EndFragment--></body></html>"));
  EXPECT_TRUE(shown.dialog.TakeURLFromClipboard(true));
  ASSERT_TRUE(Eventually([&] { return shown.dialog.LinksWindow() != nullptr; }));
  CLinksWindow& links = *shown.dialog.LinksWindow();
  ASSERT_TRUE(Eventually([&] { return !links.IsAsking(); }, 10s));
  EXPECT_EQ(Column(links, CLinksWindow::kSize), (QStringList{"10", "20"}));
  links.close();

  for (const bool every : {true, false}) {
    m_app->Settings.AskEveryLink = every;
    const std::string text = every ? Http("/file/30") : Http("/file/40") + " " + Http("/file/50");
    CopyText(QString::fromStdString(text));
    const bool taken = shown.dialog.TakeURLFromClipboard(true);
    EXPECT_EQ(links.isVisible(), false) << every;
    EXPECT_EQ(taken, every) << "one address is taken; two without the setting are no address";
  }
}

// A new list replaces the one being sized, and closing the window ends its transfers at once.
TEST_F(LinksWindowTest, ANewListOrTheWindowsEndCancelsTheTransfers) {
  auto silent = TestServer::Http("silent");
  Shown shown;
  CopyText(QString::fromStdString(silent->Url("http", "/a") + " " + silent->Url("http", "/b")));
  ASSERT_TRUE(shown.dialog.TakeURLFromClipboard(true));
  ASSERT_TRUE(Eventually([&] { return shown.dialog.LinksWindow() != nullptr; }));
  CLinksWindow& links = *shown.dialog.LinksWindow();
  EXPECT_TRUE(links.IsAsking());
  CopyText(QString::fromStdString(Http("/file/1") + " " + Http("/file/2")));
  const auto replaced = std::chrono::steady_clock::now();
  ASSERT_TRUE(shown.dialog.TakeURLFromClipboard(true));
  ASSERT_TRUE(Eventually([&] { return links.Control(CLinksWindow::IDC_LINK_TABLE) &&
                                      Column(links, CLinksWindow::kAddress).join(' ').contains("/file/1"); }));
  EXPECT_LT(std::chrono::steady_clock::now() - replaced, 1s);
  ASSERT_TRUE(Eventually([&] { return !links.IsAsking(); }, 10s));
  EXPECT_EQ(Column(links, CLinksWindow::kSize), (QStringList{"1", "2"}));

  CopyText(QString::fromStdString(silent->Url("http", "/c") + " " + silent->Url("http", "/d")));
  ASSERT_TRUE(shown.dialog.TakeURLFromClipboard(true));
  ASSERT_TRUE(Eventually([&] { return links.IsAsking(); }));
  const auto closing = std::chrono::steady_clock::now();
  QTest::keyClick(&links, Qt::Key_Escape);
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 1s);
  EXPECT_FALSE(links.isVisible());
  EXPECT_FALSE(links.IsAsking());
}

// A text dropped on the window is taken as the paste button takes it.
TEST_F(LinksWindowTest, ADropIsTakenAsAPaste) {
  Shown shown;
  // As a drag delivers it: the window takes the drag in, then its drop.
  const auto drop = [&shown](const QMimeData& data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&shown.dialog, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&shown.dialog, &dropped);
  };
  QMimeData several;
  several.setText(QString::fromStdString(Http("/file/7") + "\n" + Http("/file/8")));
  drop(several);
  ASSERT_TRUE(Eventually([&] { return shown.dialog.LinksWindow() != nullptr; }));
  ASSERT_TRUE(Eventually([&] { return !shown.dialog.LinksWindow()->IsAsking(); }, 10s));
  EXPECT_EQ(Column(*shown.dialog.LinksWindow(), CLinksWindow::kSize), (QStringList{"7", "8"}));

  m_app->Settings.AskEveryLink = false;
  QMimeData one;
  one.setUrls({QUrl(QString::fromStdString(Http("/file/9")))});
  drop(one);
  EXPECT_TRUE(Eventually([&] {
    return qobject_cast<QLineEdit*>(shown.dialog.Control(CMainDialog::IDC_SIZE))->text() == "9";
  }));
}
