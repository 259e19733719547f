#pragma once

#include <QString>

#include <cstdint>

#include "core/ByteTotal.h"

struct AnswerFacts;

// What a size query reads and shows in the window: the URL box, the status line, the size
// box and the two buttons. Each change is painted at once. UI thread only.
class QueryDisplay {
 public:
  virtual QString AddressToAsk() const = 0;
  virtual void ShowStatus(const QString& text) = 0;
  virtual void ShowSizeText(const QString& text) = 0;
  // A byte count in the size box, grouped as the user's setting says at this moment.
  virtual void ShowSize(ByteTotal size) = 0;
  // Disabling goes query button, then paste button; enabling the other way round.
  virtual void EnableQueryButtons(bool enabled) = 0;
  // How far a folder's walk has come, on the status line.
  virtual void ShowWalkProgress(std::uint64_t files, ByteTotal bytes) = 0;
  // The size shown is a folder's total, added up from these: the size box's tip says so.
  virtual void ShowFolderCounts(std::uint64_t files, std::uint64_t folders) = 0;
  // The size shown is a file's, of which the server said these: the size box's tip says them.
  virtual void ShowFileFacts(const AnswerFacts& facts) = 0;

 protected:
  ~QueryDisplay() = default;
};
