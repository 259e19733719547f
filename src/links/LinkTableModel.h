#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "query/SizeQueryReport.h"

// The links window's rows: one a link, its answer once it is in. Made for ten thousand rows:
// nothing is made for a cell until the view asks for it, and a batch of answers is one change.
class LinkTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kName, kSize, kVerdict, kAddress, kColumns };
  // What a column sorts by: sizes as numbers (none before any), texts as shown, names without case.
  static constexpr int kSortRole = Qt::UserRole + 1;

  explicit LinkTableModel(QObject* parent = nullptr);

  void SetLinks(const std::vector<std::string>& addresses);
  void SetHeaders(const QStringList& headers);
  void SetGroupDigits(bool groupDigits) { m_groupDigits = groupDigits; }
  // The answer for a row; the view hears of a batch of them through AnswersIn.
  void SetAnswer(std::size_t row, SizeQueryReport report);
  void AnswersIn(int firstRow, int lastRow);

  const std::string& Address(int row) const { return m_rows[static_cast<std::size_t>(row)].address; }
  const std::optional<SizeQueryReport>& Answer(int row) const { return m_rows[static_cast<std::size_t>(row)].report; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    std::string address;
    std::optional<SizeQueryReport> report;
    QString sizeText;
    QString verdict;
    mutable std::optional<QString> name;  // made when first shown or sorted by
  };
  const QString& NameOf(const Row& row) const;

  std::vector<Row> m_rows;
  QStringList m_headers;
  bool m_groupDigits = true;
};
