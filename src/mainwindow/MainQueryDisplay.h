#pragma once

#include <cstdint>
#include <optional>

#include "mainwindow/QueryDisplay.h"
#include "query/SizeQueryReport.h"

class LocalizedTexts;
class QLineEdit;
class QWidget;
struct ProgramSettings;

// The window's controls a query reads and shows on: the URL box, the status line, the size
// box (with its tip) and the query and paste buttons. The window hands them over once they
// exist; until then nothing is shown. UI thread only.
class MainQueryDisplay final : public QueryDisplay {
 public:
  struct Controls {
    QLineEdit* url;
    QLineEdit* status;
    QLineEdit* size;
    QWidget* queryButton;
    QWidget* pasteButton;
  };

  // The digits are grouped as `settings` say at each moment, the tip's texts in the
  // language `texts` hold at each moment.
  MainQueryDisplay(const ProgramSettings& settings, LocalizedTexts& texts) : m_settings(settings), m_texts(texts) {}
  void Attach(const Controls& controls) { m_controls = controls; }

  QString AddressToAsk() const override;
  void ShowStatus(const QString& text) override;
  void ShowSizeText(const QString& text) override;
  void ShowSize(ByteTotal size) override;
  void EnableQueryButtons(bool enabled) override;
  void ShowWalkProgress(std::uint64_t files, ByteTotal bytes) override;
  void ShowFolderCounts(std::uint64_t files, std::uint64_t folders) override;
  void ShowFileFacts(const AnswerFacts& facts) override;
  // The size box's tip, told again (in another language, say).
  void ShowSizeTip();

 private:
  struct FolderCounts {
    std::uint64_t files;
    std::uint64_t folders;
  };
  struct ShownSize {
    ByteTotal bytes;
    bool groupDigits;
    std::optional<FolderCounts> addedUpFrom;  // when the size is a folder's total
    std::optional<AnswerFacts> fileFacts;     // when the size is a file's and the query has ended
  };

  // Each of the file's facts on a line of its own, each line after a line break.
  QString FileFactsLines() const;

  const ProgramSettings& m_settings;
  LocalizedTexts& m_texts;
  std::optional<Controls> m_controls;
  std::optional<ShownSize> m_sizeShown;  // the size in the size box, if it holds one
};
