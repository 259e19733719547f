#include "query/FolderSizeQuery.h"

#include "texts/NumberTemplate.h"
#include "net/ParsedUrl.h"
#include "query/FolderWalk.h"
#include "query/QueryRequest.h"
#include "query/QuerySizeThread.h"
#include "query/SizeQueryView.h"

namespace {

using namespace SizeQueryMessages;

class FolderQuery {
 public:
  FolderQuery(SizeQueryView& view, const QueryRequest& request, FolderWalk& walk, SharedTransfers* transfers)
      : m_view(view), m_request(request), m_walk(walk), m_transfers(transfers) {}

  SizeQueryOutcome Run() {
    const std::string address = CompleteQueryAddress(m_view.ReadAddress());
    const auto url = ParsedUrl::Parse(address);
    if (url && IsFolderAddress(*url)) {
      if (const auto outcome = Walk(address, true)) return *outcome;
      return QuerySizeThread(m_view, m_request, m_transfers);
    }
    const SizeQueryOutcome outcome = QuerySizeThread(m_view, m_request, m_transfers);
    if (outcome != SizeQueryOutcome::Folder) return outcome;
    return Walk(address.back() == '/' ? address : address + '/', false).value_or(outcome);
  }

 private:
  // An address ending in "/" is walked at once; one that cannot be, asked as a file. So a
  // folder whose listing is too large or too slow is told so, rather than what the first
  // lines of it, or none, would make a file's query say.
  bool IsFolderAddress(const ParsedUrl& url) {
    const bool web = url.service == ServiceType::Http || (url.service == ServiceType::Https && m_request.askHttps);
    return (web || url.service == ServiceType::Ftp) && !url.objectPath.empty() && url.objectPath.back() == '/';
  }

  // Nothing when the address was no folder after all (or another query runs).
  std::optional<SizeQueryOutcome> Walk(const std::string& address, bool narrateConnecting) {
    if (!m_view.TryBeginQuery()) return std::nullopt;
    m_view.SetQueryButtonsEnabled(false);
    if (narrateConnecting) {
      m_view.SetSizeText("");
      Show(kConnecting);
    }
    // A walk may take long: once it is under way the buttons come back, so that a window's
    // user can ask another address instead, which takes the walk's place.
    const auto tally = m_walk.Walk(address, m_view.Cancellation(), [this] {
      Show(kReadingFolder);
      m_view.SetQueryButtonsEnabled(true);
    });
    m_view.SetQueryButtonsEnabled(true);
    m_view.EndQuery();
    if (!tally) return std::nullopt;
    SizeQueryReport report;
    report.outcome = tally->Complete() ? SizeQueryOutcome::SizeShown : SizeQueryOutcome::NoSize;
    report.facts.finalAddress = address;
    report.folder = *tally;
    const auto [message, number] = Verdict(*tally);
    report.verdict = message;
    report.verdictText = Show(message, number);
    // A cancelled walk ends as a cancelled query does, and a folder that could not be read
    // as a file that was not found: with no size at all, never the page's own length.
    if (!tally->cancelled && tally->firstUnread == FolderUnread::None) {
      report.size = tally->bytes;
      m_view.ShowFileSize(tally->bytes);
    }
    m_view.ReportQuery(report);
    return report.outcome;
  }

  static std::pair<Id, std::uint64_t> Verdict(const FolderTally& tally) {
    if (tally.cancelled) return {kConnectionFailed, 0};
    switch (tally.firstUnread) {
      case FolderUnread::None: break;
      case FolderUnread::TooLarge: return {kFolderTooLarge, 0};
      case FolderUnread::TooSlow: return {kFolderTooSlow, 0};
      case FolderUnread::NotAnIndex: return {kNotAFolderIndex, 0};
      case FolderUnread::Missing: return {kNotFound, 0};
      case FolderUnread::Failed: return {kConnectionFailed, 0};
    }
    if (tally.partial && tally.folderBound > 0) return {kFolderTotalFolderBound, tally.folderBound};
    if (tally.partial) return {kFolderTotalPartial, tally.files};
    if (tally.withoutSize > 0) return {kFolderTotalWithout, tally.withoutSize};
    return {kFolderTotal, tally.files};
  }

  std::string Show(Id message, std::uint64_t number = 0) {
    const std::string text = FillNumberTemplate(Text(m_view.LanguageTexts(), message), static_cast<std::int64_t>(number));
    m_view.SetStatusText(text);
    return text;
  }

  SizeQueryView& m_view;
  const QueryRequest& m_request;
  FolderWalk& m_walk;
  SharedTransfers* m_transfers;
};

}  // namespace

SizeQueryOutcome QueryAddingUpFolders(SizeQueryView& view, const QueryRequest& request, FolderWalk& walk,
                                      SharedTransfers* transfers) {
  return FolderQuery(view, request, walk, transfers).Run();
}
