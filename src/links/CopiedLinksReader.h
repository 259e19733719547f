#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "query/CopiedLinks.h"

// Looks for the links of a copy beside the UI thread: ten thousand of them take curl some tens
// of milliseconds to read, which the window must not freeze for. The answer comes back on the
// UI thread; a newer copy's search makes an older one's answer go unheard.
class CopiedLinksReader : public QObject {
  Q_OBJECT
 public:
  // `html` true: the bytes are a page's HTML as offered, else UTF-8 text.
  using Answer = std::function<void(CopiedLinkList links)>;

  explicit CopiedLinksReader(QObject* parent = nullptr);
  ~CopiedLinksReader() override;

  void Read(QByteArray bytes, bool html, bool askHttps, Answer answer);

 protected:
  void customEvent(QEvent* event) override;

 private:
  void JoinSearch();

  std::thread m_search;
  Answer m_answer;
  std::mutex m_lock;  // guards m_found
  std::optional<CopiedLinkList> m_found;
};
