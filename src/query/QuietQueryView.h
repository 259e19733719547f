#pragma once

#include <string>

#include "query/FolderWalkView.h"
#include "query/SizeQueryReport.h"
#include "query/SizeQueryView.h"

// A view that shows nothing, for the queries of a list's worker or a folder's walk: one
// address at a time, asked on the calling thread; the query's report is the answer. As a
// walk's view it hears nothing either: a list line tells a walk's end only.
class QuietQueryView : public SizeQueryView, public FolderWalkView {
 public:
  explicit QuietQueryView(const LanguageTable& texts) : m_texts(texts) {}

  // The address the next query reads; its report is cleared.
  void Expect(const std::string& address) {
    m_address = address;
    m_report = {};
  }
  const SizeQueryReport& Report() const { return m_report; }

  std::string ReadAddress() override { return m_address; }
  void SetStatusText(const std::string&) override {}
  void SetSizeText(const std::string&) override {}
  void ShowFileSize(ByteTotal) override {}
  void SetQueryButtonsEnabled(bool) override {}
  const LanguageTable& LanguageTexts() const override { return m_texts; }
  void ReportQuery(const SizeQueryReport& report) override { m_report = report; }
  void WalkProgress(const FolderTally&) override {}

 private:
  const LanguageTable& m_texts;
  std::string m_address;
  SizeQueryReport m_report;
};
