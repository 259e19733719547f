#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "links/LinkListQuery.h"
#include "links/LinkTotals.h"
#include "localisation/CLocalizedDialog.h"
#include "query/QueryRequest.h"

class QLabel;
class QMimeData;
class LinkTableModel;
class QSortFilterProxyModel;
class QTableView;
struct ProgramSettings;

// Every link of a copied text, each with its size as the answers come, their total and
// whether it fits where downloads go. One window, reused; not modal. Closing it (Escape
// too) cancels every transfer at once; a new list replaces the one being sized.
class CLinksWindow : public CLocalizedDialog {
  Q_OBJECT
 public:
  enum ControlId : std::uint32_t {
    IDC_LINK_TABLE = 2001,
    IDC_LINK_TOTAL = 2002,
    IDC_LINK_FIT = 2003,
    IDC_LINKS_LEFT_OUT = 2004,
  };
  // The table's columns, as the rows hold them (LinkTableModel).
  enum Column { kName, kSize, kVerdict, kAddress, kColumns };
  // Marks what this window puts on the clipboard, so that the main window's watcher leaves it.
  static constexpr const char* kOwnCopyFormat = "application/x-quorvane-links";

  CLinksWindow(const ProgramSettings& settings, const LocalizedTexts& texts, QWidget* parent = nullptr);
  ~CLinksWindow() override;

  // Shows the window with `addresses` (`leftOut` more were not taken) and asks them all,
  // cancelling a list still being asked.
  void ShowLinks(const std::vector<std::string>& addresses, std::size_t leftOut, const QueryRequest& request);
  // Keeps the main window's always-on-top choice.
  void SetTopmost(bool topmost);
  // The selected rows (all when none is), in the table's order, as quorvane-size's list lines.
  QString SelectedLines() const;
  // Whether the list is still being asked.
  bool IsAsking() const { return m_query != nullptr && !m_finished; }

 protected:
  void done(int result) override;

 private:
  void CreateControls();
  void ApplyTexts();
  void Receive(LinkListQuery::Batch batch);
  void ShowTotals();
  void CopySelectedLines();
  void CopyAddressAt(const QPoint& place);
  void ShowContextMenu(const QPoint& place);
  std::vector<int> SelectedSourceRows() const;

  const ProgramSettings& m_settings;
  QTableView* m_table = nullptr;
  LinkTableModel* m_model = nullptr;
  QSortFilterProxyModel* m_sorted = nullptr;
  QLabel* m_total = nullptr;
  QLabel* m_fit = nullptr;
  QLabel* m_leftOut = nullptr;
  LinkTotals m_totals;
  std::optional<std::string> m_downloadFolder;
  std::optional<std::uint64_t> m_freeBytes;
  std::unique_ptr<LinkListQuery> m_query;
  bool m_finished = false;
};
