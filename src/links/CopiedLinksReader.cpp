#include "links/CopiedLinksReader.h"

#include <QCoreApplication>
#include <QEvent>

CopiedLinksReader::CopiedLinksReader(QObject* parent) : QObject(parent) {}

CopiedLinksReader::~CopiedLinksReader() { JoinSearch(); }

// The search is bounded (CopiedLinks): joining an older one costs at most its rest.
void CopiedLinksReader::JoinSearch() {
  if (m_search.joinable()) m_search.join();
  std::lock_guard lock(m_lock);
  m_found.reset();
}

void CopiedLinksReader::Read(QByteArray bytes, bool html, bool askHttps, Answer answer) {
  JoinSearch();
  // The older search's answer, if it is still on its way, finds no one to take it.
  m_answer = std::move(answer);
  m_search = std::thread([this, bytes = std::move(bytes), html, askHttps] {
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    CopiedLinkList links = html ? CopiedLinks::FromHtml(text, askHttps) : CopiedLinks::FromText(text, askHttps);
    {
      std::lock_guard lock(m_lock);
      m_found = std::move(links);
    }
    // An empty event: the answer itself crosses under the lock.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  });
}

void CopiedLinksReader::customEvent(QEvent*) {
  std::optional<CopiedLinkList> found;
  {
    std::lock_guard lock(m_lock);
    found.swap(m_found);
  }
  if (!found || !m_answer) return;
  Answer answer = std::move(m_answer);
  m_answer = nullptr;
  answer(std::move(*found));
}
