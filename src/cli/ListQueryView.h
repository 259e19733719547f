#pragma once

#include <string>

#include "query/SizeQueryReport.h"
#include "query/SizeQueryView.h"

// A list worker's view: one address at a time, asked on the worker's own thread, its
// transfers on the multi handle the whole list shares. Nothing is narrated; the query's
// report becomes the address's line.
class ListQueryView : public SizeQueryView {
 public:
  // What the user asked for beyond a plain query.
  struct Choices {
    bool askHttps = false;
    bool askSizeOtherWays = false;
    InternetOptions connection;
  };

  ListQueryView(const LanguageTable& texts, Choices choices, SharedTransfers& transfers)
      : m_texts(texts), m_choices(choices), m_transfers(transfers) {}

  // Asks one address, with every rule of a single query.
  SizeQueryReport Ask(const std::string& address);

  std::string ReadAddress() override { return m_address; }
  void SetStatusText(const std::string&) override {}
  void SetSizeText(const std::string&) override {}
  void ShowFileSize(std::uint64_t) override {}
  void SetQueryButtonsEnabled(bool) override {}
  const LanguageTable& LanguageTexts() const override { return m_texts; }
  InternetOptions ConnectionOptions() const override { return m_choices.connection; }
  bool AskHttps() override { return m_choices.askHttps; }
  bool AskSizeOtherWays() override { return m_choices.askSizeOtherWays; }
  SharedTransfers* Transfers() override { return &m_transfers; }
  void ReportQuery(const SizeQueryReport& report) override { m_report = report; }

 private:
  const LanguageTable& m_texts;
  const Choices m_choices;
  SharedTransfers& m_transfers;
  std::string m_address;
  SizeQueryReport m_report;
};
