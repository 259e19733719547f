#include "cli/CliSizeView.h"

#include "query/ListLine.h"

#include "cli/StandardOutput.h"
#include "texts/LanguageTable.h"
#include "texts/FileSizeFormat.h"

std::string CliSizeView::OneLine(std::string text) { return ListLine::OneLine(std::move(text)); }

void CliSizeView::SetStatusText(const std::string& text) {
  m_statusOut << OneLine(text) << std::endl;
}

// Emptying the size box has nothing to show in a terminal.
void CliSizeView::SetSizeText(const std::string& text) {
  if (!text.empty()) WriteSize(OneLine(text));
}

void CliSizeView::ShowFileSize(ByteTotal size) {
  if (m_human)
    WriteSize(OneLine(FormatSizeInBothUnits(m_texts.Text(kSizeInBothUnitsId, kSizeInBothUnitsBuiltIn), size,
                                            m_groupDigits)));
  else
    WriteSize(FormatFileSize(size, m_groupDigits));
}

// A failed write is the run's status, told once the query has ended.
void CliSizeView::WriteSize(const std::string& text) const {
  if (m_writesSize) StandardOutput::Write(text + '\n');
}
