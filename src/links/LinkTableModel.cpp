/*
 * Keeps one row per link address for a Qt table view, with its size answer, formatted size text
 * and one-line verdict filled in later. SetLinks replaces every row in one model reset. SetAnswer
 * fills a row without telling the view, so a batch of SetAnswer calls must be followed by
 * AnswersIn, which announces them as one change. The name column is derived from the address only
 * when first asked for, then cached in the row.
 */
#include "links/LinkTableModel.h"

#include <algorithm>
#include <limits>

#include "localisation/LocalizedTexts.h"
#include "net/SafeFileName.h"
#include "query/ListLine.h"
#include "texts/FileSizeFormat.h"

LinkTableModel::LinkTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void LinkTableModel::SetLinks(const std::vector<std::string>& addresses) {
  beginResetModel();
  m_rows.clear();
  m_rows.reserve(addresses.size());
  // The name starts unset so that NameOf builds it on first use.
  for (const auto& address : addresses) m_rows.push_back({address, std::nullopt, {}, {}, std::nullopt});
  endResetModel();
}

void LinkTableModel::SetHeaders(const QStringList& headers) {
  m_headers = headers;
  emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void LinkTableModel::SetAnswer(std::size_t row, SizeQueryReport report) {
  Row& link = m_rows[row];
  // Sizes are formatted with the digit grouping in force now; rows answered earlier keep their
  // text if SetGroupDigits changes it later.
  link.sizeText = report.size ? QString::fromStdString(FormatFileSize(*report.size, m_groupDigits)) : QString();
  link.verdict = WidgetText(ListLine::OneLine(report.verdictText));
  link.report = std::move(report);
}

void LinkTableModel::AnswersIn(int firstRow, int lastRow) {
  // The span runs from kSize to kVerdict, the columns SetAnswer changes.
  emit dataChanged(index(firstRow, kSize), index(lastRow, kVerdict));
}

int LinkTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LinkTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

const QString& LinkTableModel::NameOf(const Row& row) const {
  // An address with no usable file name gets an empty name, which is cached like any other and not
  // looked up again.
  if (!row.name) row.name = QString::fromStdString(SafeFileName::OfAddress(row.address).value_or(""));
  return *row.name;
}

QVariant LinkTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  if (role == Qt::TextAlignmentRole && column == kSize) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role == kSortRole) {
    switch (column) {
      case kName: return NameOf(row).toLower();
      case kSize: {
        // A row without a size sorts as -1, below every known size including zero.
        if (!row.report || !row.report->size) return qlonglong{-1};
        // A size above the largest qlonglong sorts as that largest value.
        return static_cast<qlonglong>(std::min<ByteTotal>(*row.report->size, std::numeric_limits<qlonglong>::max()));
      }
      case kVerdict: return row.verdict;
      default: return QString::fromStdString(row.address);
    }
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (column) {
    case kName: return NameOf(row);
    case kSize: return row.sizeText;
    case kVerdict: return row.verdict;
    default: return QString::fromStdString(row.address);
  }
}

QVariant LinkTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
    return m_headers[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}
