#include "query/FolderSizeQuery.h"

#include "core/NumberTemplate.h"
#include "net/ParsedUrl.h"
#include "query/FolderWalk.h"
#include "query/QuerySizeThread.h"
#include "query/SizeQueryView.h"

namespace {

using namespace SizeQueryMessages;

class FolderQuery {
 public:
  FolderQuery(SizeQueryView& view, FolderWalk& walk) : m_view(view), m_walk(walk) {}

  SizeQueryOutcome Run() {
    const std::string address = CompleteQueryAddress(m_view.ReadAddress());
    const auto url = ParsedUrl::Parse(address);
    if (url && IsWebFolder(*url)) {
      if (const auto outcome = Walk(address, true)) return *outcome;
      return QuerySizeThread(m_view);
    }
    const SizeQueryOutcome outcome = QuerySizeThread(m_view);
    if (outcome != SizeQueryOutcome::Folder) return outcome;
    return Walk(address.back() == '/' ? address : address + '/', false).value_or(outcome);
  }

 private:
  bool IsWebFolder(const ParsedUrl& url) {
    const bool web = url.service == ServiceType::Http || (url.service == ServiceType::Https && m_view.AskHttps());
    return web && !url.objectPath.empty() && url.objectPath.back() == '/';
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
    // A cancelled walk ends as a cancelled query does: with no size at all.
    if (!tally->cancelled) {
      report.size = tally->bytes;
      m_view.ShowFileSize(tally->bytes);
    }
    m_view.ReportQuery(report);
    return report.outcome;
  }

  static std::pair<Id, std::uint64_t> Verdict(const FolderTally& tally) {
    if (tally.cancelled) return {kConnectionFailed, 0};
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
  FolderWalk& m_walk;
};

}  // namespace

SizeQueryOutcome QueryAddingUpFolders(SizeQueryView& view, FolderWalk& walk) { return FolderQuery(view, walk).Run(); }
