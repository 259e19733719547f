#include "mainwindow/MainQueryDisplay.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QToolTip>

#include "settings/ProgramSettings.h"
#include "localisation/LocalizedTexts.h"
#include "mainwindow/FileFactsTip.h"
#include "texts/FileSizeFormat.h"
#include "query/SizeQueryMessages.h"

namespace {

// Sets a box's text and paints it at once: a query's steps must show as they happen.
void SetTextAndUpdate(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);
  box->repaint();
}

}  // namespace

QString MainQueryDisplay::AddressToAsk() const { return m_controls ? m_controls->url->text() : QString(); }

void MainQueryDisplay::ShowStatus(const QString& text) {
  if (m_controls) SetTextAndUpdate(m_controls->status, text);
}

void MainQueryDisplay::ShowSizeText(const QString& text) {
  if (!m_controls) return;
  m_sizeShown.reset();
  ShowSizeTip();
  SetTextAndUpdate(m_controls->size, text);
}

void MainQueryDisplay::ShowSize(ByteTotal size) {
  if (!m_controls) return;
  m_sizeShown = ShownSize{size, m_settings.GroupDigits, std::nullopt, std::nullopt};
  ShowSizeTip();
  SetTextAndUpdate(m_controls->size, QString::fromStdString(FormatFileSize(size, m_settings.GroupDigits)));
}

void MainQueryDisplay::ShowFolderCounts(std::uint64_t files, std::uint64_t folders) {
  if (!m_sizeShown) return;
  m_sizeShown->addedUpFrom = FolderCounts{files, folders};
  ShowSizeTip();
}

void MainQueryDisplay::ShowFileFacts(const AnswerFacts& facts) {
  if (!m_sizeShown) return;
  m_sizeShown->fileFacts = facts;
  ShowSizeTip();
}

void MainQueryDisplay::EnableQueryButtons(bool enabled) {
  if (!m_controls) return;
  if (enabled) {
    m_controls->pasteButton->setEnabled(true);
    m_controls->queryButton->setEnabled(true);
  } else {
    m_controls->queryButton->setEnabled(false);
    m_controls->pasteButton->setEnabled(false);
  }
}

void MainQueryDisplay::ShowWalkProgress(std::uint64_t files, ByteTotal bytes) {
  using namespace SizeQueryMessages;
  ShowStatus(WidgetText(FormatWalkProgress(Text(m_texts.Table(), kAddingUp), files, bytes, m_settings.GroupDigits)));
}

// The size box's tip gives the shown size in binary units too, in the current language
// and grouped as the box shows it, and under it the files and folders a folder's total was
// added up from, or what the server said of a file; a box without a size has no tip.
void MainQueryDisplay::ShowSizeTip() {
  if (!m_controls) return;
  QString tip;
  if (m_sizeShown) {
    std::string pattern = kSizeInBothUnitsBuiltIn;
    m_texts.GetString(kSizeInBothUnitsId, pattern);
    std::string text = FormatSizeInBothUnits(pattern, m_sizeShown->bytes, m_sizeShown->groupDigits);
    if (const auto& counts = m_sizeShown->addedUpFrom) {
      std::string countsPattern = kFolderCountsBuiltIn;
      m_texts.GetString(kFolderCountsId, countsPattern);
      text += "\n" + FormatFolderCounts(countsPattern, counts->files, counts->folders, m_sizeShown->groupDigits);
    }
    tip = WidgetText(text) + FileFactsLines();
  }
  QLineEdit* box = m_controls->size;
  const QString tipBefore = box->toolTip();
  box->setToolTip(tip);
  // A tip on screen keeps its text until the mouse moves: a size that comes while the user
  // hovers (a hand-off, a copied address) must not leave the old one showing.
  if (tipBefore.isEmpty() || !QToolTip::isVisible() || QToolTip::text() != tipBefore) return;
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(QCursor::pos(), tip, box);
}

// A server's name or address may be as long as it likes; a tip wider than the screen would
// hide its middle anyway, so long lines lose theirs, where the end (a name's extension)
// stays readable.
QString MainQueryDisplay::FileFactsLines() const {
  if (!m_sizeShown || !m_sizeShown->fileFacts) return {};
  const QFontMetrics metrics(QToolTip::font());
  const int widest = metrics.averageCharWidth() * 80;
  QString lines;
  for (const std::string& line : FileFactsTipLines(*m_sizeShown->fileFacts, m_texts.Table()))
    lines += "\n" + metrics.elidedText(WidgetText(line), Qt::ElideMiddle, widest);
  return lines;
}
