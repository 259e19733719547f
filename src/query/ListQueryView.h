#pragma once

#include <string>

#include "query/FolderWalkView.h"
#include "query/SizeQueryReport.h"
#include "query/SizeQueryView.h"

// A quiet view for the queries of a list's worker or a folder's walk: one address at a
// time, asked on the calling thread, its transfers on the multi handle they all share.
// Nothing is narrated; the query's report is the answer.
class ThreadBudget;

class ListQueryView : public SizeQueryView, private FolderWalkView {
 public:
  // What the user asked for beyond a plain query.
  struct Choices {
    bool askHttps = false;
    bool askSizeOtherWays = false;
    InternetOptions connection;
    bool recursive = false;  // folders are walked and added up, on up to `parallel` threads
    std::uint64_t maxFiles = 0;
    std::uint64_t maxFolders = 0;
    unsigned parallel = 1;
    // The list's: the threads its walks may start beyond the list's own, between them.
    ThreadBudget* walkThreads = nullptr;
  };

  ListQueryView(const LanguageTable& texts, Choices choices, SharedTransfers& transfers)
      : m_texts(texts), m_choices(choices), m_transfers(transfers) {}

  // Asks one address, with every rule of a single query; with `recursive`, a folder's
  // files added up.
  SizeQueryReport Ask(const std::string& address);

  std::string ReadAddress() override { return m_address; }
  void SetStatusText(const std::string&) override {}
  void SetSizeText(const std::string&) override {}
  void ShowFileSize(ByteTotal) override {}
  void SetQueryButtonsEnabled(bool) override {}
  const LanguageTable& LanguageTexts() const override { return m_texts; }
  InternetOptions ConnectionOptions() const override { return m_choices.connection; }
  bool AskHttps() override { return m_choices.askHttps; }
  bool AskSizeOtherWays() override { return m_choices.askSizeOtherWays; }
  SharedTransfers* Transfers() override { return &m_transfers; }
  void ReportQuery(const SizeQueryReport& report) override { m_report = report; }

 private:
  // A list line tells a walk's end only: the list's own progress line stays as it is.
  void WalkProgress(const FolderTally&) override {}

  const LanguageTable& m_texts;
  const Choices m_choices;
  SharedTransfers& m_transfers;
  std::string m_address;
  SizeQueryReport m_report;
};
