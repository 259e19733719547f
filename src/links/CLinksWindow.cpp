/*
 * Shows a list of links in a table model, seen through a sort proxy, and fills in each link's size
 * as LinkListQuery answers arrive in batches on the UI thread. ShowLinks resets the window, loads
 * the rows and only then starts a new query. That query's callback, Receive, writes the answers
 * into the model, adds them to LinkTotals and refreshes the total and fit labels through
 * ShowTotals. The copy actions put tab-separated lines or a single address on the clipboard,
 * marked with kOwnCopyFormat. Closing through done drops the query along with its transfers.
 */
#include "links/CLinksWindow.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <limits>

#include "links/LinkTableModel.h"
#include "localisation/LocalizedTexts.h"
#include "query/ListLine.h"
#include "settings/ProgramSettings.h"
#include "texts/FileSizeFormat.h"
#include "texts/NumberTemplate.h"

namespace {

// Pairs a text's number in the localized table with the built-in text that Texts().Text falls back
// to.
struct TextId {
  std::uint32_t id;
  const char* builtIn;
};
constexpr TextId kTitle{200, "Ссылки"};
constexpr TextId kColumnTitles[] = {{201, "Имя"}, {202, "Размер"}, {203, "Состояние"}, {204, "Адрес"}};
constexpr TextId kTotal{205, "Всего: %s (%s байт) в файлах: %s"};
constexpr TextId kWithoutSize{206, "; без размера: %s"};
constexpr TextId kFits{207, "Поместится в %s (свободно %s)."};
constexpr TextId kDoesNotFit{208, "Не поместится в %s (свободно %s)."};
constexpr TextId kCopy{209, "&Копировать"};
constexpr TextId kCopyAddress{210, "Копировать &адрес"};
constexpr TextId kLeftOut{211, "Ещё ссылок не взято: %s (размер узнаётся не более чем у 10 000)."};
constexpr TextId kTotalName{212, "Итог"};

}  // namespace

CLinksWindow::CLinksWindow(const ProgramSettings& settings, const LocalizedTexts& texts, QWidget* parent)
    : CLocalizedDialog(texts, parent), m_settings(settings) {
  CreateControls();
  ApplyTexts();
}

CLinksWindow::~CLinksWindow() = default;

void CLinksWindow::CreateControls() {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  m_model = new LinkTableModel(this);
  m_sorted = new QSortFilterProxyModel(this);
  m_sorted->setSourceModel(m_model);
  m_sorted->setSortRole(LinkTableModel::kSortRole);
  m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
  m_table = new QTableView(this);
  m_table->setModel(m_sorted);
  m_table->setSortingEnabled(true);
  // Column -1 makes the proxy keep the model's own row order, so rows start out as the addresses
  // were given.
  m_table->sortByColumn(-1, Qt::AscendingOrder);  // the order given until a header is clicked
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setWordWrap(false);
  m_table->verticalHeader()->hide();
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_table, &QWidget::customContextMenuRequested, this, &CLinksWindow::ShowContextMenu);
  // The shortcut is limited to the table and its children, so Copy elsewhere in the window does
  // not trigger it.
  auto* copy = new QAction(m_table);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copy, &QAction::triggered, this, &CLinksWindow::CopySelectedLines);
  m_table->addAction(copy);

  m_leftOut = new QLabel(this);
  m_leftOut->hide();
  m_total = new QLabel(this);
  m_total->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_fit = new QLabel(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_table, 1);
  layout->addWidget(m_leftOut);
  layout->addWidget(m_total);
  layout->addWidget(m_fit);
  RegisterControl(IDC_LINK_TABLE, m_table);
  RegisterControl(IDC_LINK_TOTAL, m_total);
  RegisterControl(IDC_LINK_FIT, m_fit);
  RegisterControl(IDC_LINKS_LEFT_OUT, m_leftOut);
  resize(760, 420);
}

// Also called on every ShowLinks, so a reused window picks up texts that changed since it was
// built.
void CLinksWindow::ApplyTexts() {
  const QString title = Texts().Text(kTitle.id, kTitle.builtIn);
  setWindowTitle(title);
  m_table->setAccessibleName(title);
  m_total->setAccessibleName(Texts().Text(kTotalName.id, kTotalName.builtIn));
  QStringList headers;
  for (const TextId& column : kColumnTitles) headers << Texts().Text(column.id, column.builtIn);
  m_model->SetHeaders(headers);
}

// As the main window changes its band: the flags of the window as it stands, so that it is
// neither hidden nor shown by the change.
void CLinksWindow::SetTopmost(bool topmost) {
  // When the window has not been shown yet, windowHandle is null and the overridden flags apply at
  // the first show.
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
  overrideWindowFlags(flags);
  if (QWindow* window = windowHandle()) window->setFlags(flags);
}

void CLinksWindow::ShowLinks(const std::vector<std::string>& addresses, std::size_t leftOut,
                             const QueryRequest& request) {
  // The list being asked ends first: its transfers are cancelled at once.
  m_query.reset();
  ApplyTexts();
  // Safe only because the old query is gone first: a batch from it can no longer arrive and be
  // added to the fresh totals.
  m_totals = {};
  m_finished = false;
  m_model->SetGroupDigits(m_settings.GroupDigits);
  m_model->SetLinks(addresses);
  m_table->resizeColumnToContents(kName);
  m_leftOut->setVisible(leftOut > 0);
  if (leftOut > 0)
    m_leftOut->setText(WidgetText(FillTemplate(Texts().Text(kLeftOut.id, kLeftOut.builtIn).toStdString(), 's',
                                               {FormatFileSize(leftOut, m_settings.GroupDigits)})));
  ShowTotals();
  show();
  raise();
  activateWindow();
  // Started last, once the model holds every row, because each answer's index names a row in that
  // model.
  m_query = std::make_unique<LinkListQuery>(addresses, request, Texts().Table(),
                                            [this](LinkListQuery::Batch batch) { Receive(std::move(batch)); });
}

void CLinksWindow::Receive(LinkListQuery::Batch batch) {
  // The folder and its free space come only once, so later batches without them leave the stored
  // values as they are.
  if (batch.downloadFolder) {
    m_downloadFolder = batch.downloadFolder;
    m_freeBytes = batch.freeBytes;
  }
  // Sorting waits for the batch: rows that move under every answer would cost a sort each.
  m_sorted->setDynamicSortFilter(false);
  // Records the range of rows touched. For answers at rows 7, 3 and 12, AnswersIn(3, 12) is called
  // once. An empty batch leaves last at -1 and notifies nothing.
  int first = std::numeric_limits<int>::max(), last = -1;
  for (auto& answer : batch.answers) {
    const int row = static_cast<int>(answer.index);
    first = std::min(first, row);
    last = std::max(last, row);
    m_totals.Add(answer.report);
    m_model->SetAnswer(answer.index, std::move(answer.report));
  }
  if (last >= 0) m_model->AnswersIn(first, last);
  m_sorted->setDynamicSortFilter(true);
  // With column -1 the given order stands and no re-sort is needed. Otherwise the answers just
  // written can change the sorted order.
  if (m_sorted->sortColumn() >= 0) m_sorted->invalidate();
  // Qt measures the rows on screen (and a sample past them), not all ten thousand.
  for (const int column : {kName, kSize, kVerdict}) m_table->resizeColumnToContents(column);
  // Only ever set to true here, and cleared again by ShowLinks. IsAsking reads it.
  if (batch.finished) m_finished = true;
  ShowTotals();
}

void CLinksWindow::ShowTotals() {
  m_total->setText(WidgetText(m_totals.TotalLine(Texts().Text(kTotal.id, kTotal.builtIn).toStdString(),
                                                 Texts().Text(kWithoutSize.id, kWithoutSize.builtIn).toStdString(),
                                                 m_settings.GroupDigits)));
  // Stays empty until the first batch has brought the download folder.
  const std::string fit =
      m_downloadFolder ? m_totals.FitLine(Texts().Text(kFits.id, kFits.builtIn).toStdString(),
                                          Texts().Text(kDoesNotFit.id, kDoesNotFit.builtIn).toStdString(),
                                          *m_downloadFolder, m_freeBytes)
                       : std::string();
  m_fit->setText(WidgetText(fit));
}

// Maps view rows to model rows so the output follows what the user sees. For example, selected
// view rows 2 and 0 are sorted to 0 and 2, and each is then mapped through the proxy. With nothing
// selected, every view row is taken.
std::vector<int> CLinksWindow::SelectedSourceRows() const {
  std::vector<int> viewRows;
  for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) viewRows.push_back(index.row());
  if (viewRows.empty())
    for (int row = 0; row < m_sorted->rowCount(); ++row) viewRows.push_back(row);
  std::sort(viewRows.begin(), viewRows.end());
  std::vector<int> rows;
  for (int viewRow : viewRows) rows.push_back(m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row());
  return rows;
}

QString CLinksWindow::SelectedLines() const {
  std::string lines;
  for (int row : SelectedSourceRows())
    lines += ListLine::Tsv(m_model->Address(row), m_model->Answer(row).value_or(SizeQueryReport{}), false) + '\n';
  return WidgetText(lines);
}

// Marked as this window's own, so that the main window's watcher does not take the lines back.
void CLinksWindow::CopySelectedLines() {
  // The clipboard takes ownership of the QMimeData, so it is allocated here and never freed by
  // this class.
  auto* data = new QMimeData;
  data->setText(SelectedLines());
  data->setData(kOwnCopyFormat, QByteArray("1"));
  QGuiApplication::clipboard()->setMimeData(data);
}

void CLinksWindow::CopyAddressAt(const QPoint& place) {
  const QModelIndex index = m_table->indexAt(place);
  // A click on empty space below the rows gives an invalid index, and nothing is copied.
  if (!index.isValid()) return;
  const int row = m_sorted->mapToSource(index).row();
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(m_model->Address(row)));
  data->setData(kOwnCopyFormat, QByteArray("1"));
  QGuiApplication::clipboard()->setMimeData(data);
}

void CLinksWindow::ShowContextMenu(const QPoint& place) {
  QMenu menu(this);
  menu.addAction(Texts().Text(kCopy.id, kCopy.builtIn), this, &CLinksWindow::CopySelectedLines);
  // The address entry appears only when the click falls on a row. The lambda keeps the click point
  // for CopyAddressAt.
  if (m_table->indexAt(place).isValid())
    menu.addAction(Texts().Text(kCopyAddress.id, kCopyAddress.builtIn), this,
                   [this, place] { CopyAddressAt(place); });
  // The menu lives on the stack, which works because exec runs its own loop until a choice is made
  // or the menu closes.
  menu.exec(m_table->viewport()->mapToGlobal(place));
}

// Closing (Escape too) ends the list at once.
void CLinksWindow::done(int result) {
  // Reset before the base class closes the dialog, so transfers stop even though the window object
  // is kept for reuse.
  m_query.reset();
  CLocalizedDialog::done(result);
}
