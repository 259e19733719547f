#include "desktop/LinkOpener.h"

#include <QCoreApplication>

#include <QEvent>

#include <mutex>
#include <optional>
#include <thread>

#include "desktop/DesktopHandler.h"
#include "desktop/DesktopLog.h"

// GIO's answer comes back through this: a call that ends after its opener is gone (the
// program quitting) finds no owner and tells nobody. The answer crosses threads here, under
// the lock; the event that wakes the opener carries nothing, since it crosses through Qt's
// own queue, where no sanitizer can follow it.
struct LinkOpener::Mailbox {
  explicit Mailbox(LinkOpener* opener) : owner(opener) {}
  std::mutex lock;
  LinkOpener* owner;
  std::optional<HandlerLaunch> answer;
};

namespace {

// Takes GIO's thread's hold on the mailbox over to the UI thread, which ends it: the mailbox
// is let go where it was made. The lock taken first orders that after the thread's last touch.
class MailboxHandOver : public QEvent {
 public:
  explicit MailboxHandOver(std::shared_ptr<void> held, std::mutex& lock)
      : QEvent(QEvent::User), m_held(std::move(held)), m_lock(lock) {}
  ~MailboxHandOver() override { std::lock_guard ordered(m_lock); }

 private:
  std::shared_ptr<void> m_held;  // let go after the destructor's body, the lock given back
  std::mutex& m_lock;
};

}  // namespace

void LinkOpener::Open(const QString& target, QObject* context, Done done) {
  // Owned by the application, not by `context`: an opener still running when the dialog
  // closes goes on opening the target; only the answer is no longer told.
  auto* opener = new LinkOpener(target, context, std::move(done));
  opener->AskGio(&LaunchDefaultHandler, &LinkOpener::OnDefaultHandlerTried);
}

LinkOpener::LinkOpener(const QString& target, QObject* context, Done done)
    : QObject(QCoreApplication::instance()),
      m_target(target),
      m_context(context),
      m_done(std::move(done)),
      m_mailbox(std::make_shared<Mailbox>(this)) {
  // With the dialog gone, nobody is told and nothing more is tried.
  connect(context, &QObject::destroyed, this, [this] {
    m_context = nullptr;
    Finish(Result::NoAssociation);
  });

  m_gioDeadline.setSingleShot(true);
  m_gioDeadline.setInterval(kGioTimeoutMs);
  connect(&m_gioDeadline, &QTimer::timeout, this, [this] {
    qCInfo(lcDesktop) << "GIO gave no answer within" << kGioTimeoutMs << "ms";
    Finish(Result::HandlerNotStarted);
  });

  m_openerDeadline.setSingleShot(true);
  m_openerDeadline.setInterval(kOpenerTimeoutMs);
  connect(&m_openerDeadline, &QTimer::timeout, this, [this] {
    qCInfo(lcDesktop) << "xdg-open still runs after" << kOpenerTimeoutMs << "ms: taken as opened";
    Finish(Result::Opened);
  });
  // The programs it starts inherit these: nothing of theirs reaches our terminal or waits on it.
  m_opener.setStandardInputFile(QProcess::nullDevice());
  m_opener.setStandardOutputFile(QProcess::nullDevice());
  m_opener.setStandardErrorFile(QProcess::nullDevice());
  connect(&m_opener, &QProcess::finished, this, &LinkOpener::OnOpenerEnded);
  connect(&m_opener, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // the end is told by finished()
    qCInfo(lcDesktop) << "xdg-open could not be started:" << m_opener.errorString();
    OnOpenerEnded();
  });
}

// The program quits: xdg-open alone is ended, what it started goes on.
LinkOpener::~LinkOpener() {
  {
    std::lock_guard held(m_mailbox->lock);
    m_mailbox->owner = nullptr;
  }
  if (m_opener.state() == QProcess::NotRunning) return;
  m_opener.kill();
  m_opener.waitForFinished(1000);  // a killed helper is gone at once; this only reaps it
}

// GIO reads desktop entries and may wait on the session bus: a thread of its own asks it, and
// the answer reaches `then` on this object's thread. A posted answer dies with this object.
void LinkOpener::AskGio(Launch launch, Then then) {
  m_gioThen = then;
  m_gioDeadline.start();
  std::thread([mailbox = m_mailbox, uri = m_target.toUtf8(), launch]() mutable {
    const HandlerLaunch outcome = launch(uri);
    std::mutex& lock = mailbox->lock;
    std::lock_guard held(lock);
    mailbox->answer = outcome;
    // To the opener when it is still there, else to the application, which only drops it.
    QObject* receiver = mailbox->owner ? static_cast<QObject*>(mailbox->owner) : QCoreApplication::instance();
    if (receiver) QCoreApplication::postEvent(receiver, new MailboxHandOver(std::move(mailbox), lock));
  }).detach();
}

// GIO's answer has come (one question is asked at a time).
void LinkOpener::customEvent(QEvent*) {
  std::optional<HandlerLaunch> answer;
  {
    std::lock_guard held(m_mailbox->lock);
    answer.swap(m_mailbox->answer);
  }
  if (answer && m_gioThen) (this->*m_gioThen)(*answer);
}

void LinkOpener::OnDefaultHandlerTried(HandlerLaunch launch) {
  if (!TakeGioAnswer()) return;
  if (launch == HandlerLaunch::Launched)
    Finish(Result::Opened);
  else if (launch == HandlerLaunch::NoHandler)
    RunOpener();
  else
    TryWebPageHandler(Result::HandlerNotStarted);
}

void LinkOpener::RunOpener() {
  m_openerDeadline.start();
  m_opener.start("xdg-open", {m_target});
}

// Ended, killed or never started: only status 0 says the target was opened.
void LinkOpener::OnOpenerEnded() {
  m_openerDeadline.stop();
  if (m_finished) {
    EndWhenOpenerHasEnded();
    return;
  }
  if (m_opener.error() != QProcess::FailedToStart && m_opener.exitStatus() == QProcess::NormalExit &&
      m_opener.exitCode() == 0) {
    Finish(Result::Opened);
    return;
  }
  if (m_opener.error() != QProcess::FailedToStart)
    qCInfo(lcDesktop) << "xdg-open could not open the target: exit code" << m_opener.exitCode() << "status"
                      << m_opener.exitStatus();
  TryWebPageHandler(Result::NoAssociation);
}

// `firstAttempt` is what the click comes to when no web page handler is registered either.
void LinkOpener::TryWebPageHandler(Result firstAttempt) {
  m_firstAttempt = firstAttempt;
  AskGio(&LaunchWebPageHandler, &LinkOpener::OnWebPageHandlerTried);
}

void LinkOpener::OnWebPageHandlerTried(HandlerLaunch launch) {
  if (!TakeGioAnswer()) return;
  if (launch == HandlerLaunch::Launched)
    Finish(Result::Opened);
  else if (launch == HandlerLaunch::NoHandler)
    Finish(m_firstAttempt);
  else
    Finish(Result::HandlerNotStarted);
}

// An answer that comes after the bound, or once nobody is to be told, changes nothing.
bool LinkOpener::TakeGioAnswer() {
  if (m_finished) return false;
  m_gioDeadline.stop();
  return true;
}

void LinkOpener::Finish(Result result) {
  if (m_finished) return;
  m_finished = true;
  EndWhenOpenerHasEnded();
  // The callback may run a modal message box; this object is gone only after it returns.
  if (m_done && m_context) m_done(result);
}

// An opener that still runs is left to its work; it is reaped when it ends.
void LinkOpener::EndWhenOpenerHasEnded() {
  if (m_opener.state() == QProcess::NotRunning) deleteLater();
}
