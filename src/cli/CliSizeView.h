#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliOptions.h"
#include "query/SizeQueryReport.h"
#include "query/SizeQueryView.h"

// The size query's view in a terminal for one address: status texts go to one
// stream, one line each, and the size (unless it is to be left out) to standard output.
class CliSizeView : public SizeQueryView {
 public:
  CliSizeView(const CliOptions& options, const LanguageTable& texts, std::ostream& statusOut, bool writesSize)
      : m_address(options.addresses.at(0)),
        m_groupDigits(options.groupDigits),
        m_human(options.human),
        m_texts(texts),
        m_statusOut(statusOut),
        m_writesSize(writesSize) {}

  std::string ReadAddress() override { return m_address; }
  void SetStatusText(const std::string& text) override;
  void SetSizeText(const std::string& text) override;
  void ShowFileSize(ByteTotal size) override;
  void SetQueryButtonsEnabled(bool) override {}
  const LanguageTable& LanguageTexts() const override { return m_texts; }
  void ReportQuery(const SizeQueryReport& report) override { m_report = report; }

  // How the query ended; nothing before it has.
  const std::optional<SizeQueryReport>& Report() const { return m_report; }

  // A text's line breaks become blanks, so that one text stays one line.
  static std::string OneLine(std::string text);

 private:
  void WriteSize(const std::string& text) const;

  std::string m_address;
  bool m_groupDigits;
  bool m_human;  // the size in binary units too
  const LanguageTable& m_texts;
  std::ostream& m_statusOut;
  bool m_writesSize;
  std::optional<SizeQueryReport> m_report;
};
