#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

enum class HandlerLaunch;

// Opens a link's target (a web address, a "mailto:" address) the way the desktop does: the
// handler GIO finds for it; where GIO has none, `xdg-open`, which knows the desktops GIO does
// not; and when neither opens it, the desktop's program for web pages, through GIO again.
//
// Nothing here waits on the UI thread: GIO is asked on a thread of its own and xdg-open's end
// comes back as an event, each within a bound. A program GIO starts counts as opened once GIO
// has started it. GIO that has not answered within kGioTimeoutMs is held by a desktop entry it
// cannot read (a FIFO named like one): that handler could not be started.
// xdg-open has opened the target only when it ends with status 0; one still running after
// kOpenerTimeoutMs has handed the target to a program that it runs in the foreground (it
// fails at once otherwise), so it counts as opened and is left to run.
class LinkOpener : public QObject {
  Q_OBJECT
 public:
  // The values keep the shell's convention: greater than 32 is success, and an error code
  // (32 or less) is the number the user's message shows.
  enum class Result {
    HandlerNotStarted = 2,  // a handler is registered, but it could not be started
    NoAssociation = 31,     // nothing on this desktop opens the target
    Opened = 33,
  };
  Q_ENUM(Result)

  static constexpr int kGioTimeoutMs = 5000;
  static constexpr int kOpenerTimeoutMs = 5000;

  using Done = std::function<void(Result result)>;

  // Opens `target`; `done` is called once with the result, later, from the event loop.
  // Nothing is called once `context` is gone.
  static void Open(const QString& target, QObject* context, Done done);
  ~LinkOpener() override;

 private:
  struct Mailbox;
  using Launch = HandlerLaunch (*)(const QByteArray& uri);
  using Then = void (LinkOpener::*)(HandlerLaunch launch);

  LinkOpener(const QString& target, QObject* context, Done done);
  // Asks GIO on a thread of its own; its answer reaches `then` on this object's thread.
  void AskGio(Launch launch, Then then);
  void customEvent(QEvent* event) override;
  void OnDefaultHandlerTried(HandlerLaunch launch);
  void RunOpener();
  void OnOpenerEnded();
  void TryWebPageHandler(Result firstAttempt);
  void OnWebPageHandlerTried(HandlerLaunch launch);
  bool TakeGioAnswer();
  void Finish(Result result);
  void EndWhenOpenerHasEnded();

  QString m_target;
  QPointer<QObject> m_context;
  Done m_done;
  std::shared_ptr<Mailbox> m_mailbox;
  Then m_gioThen = nullptr;  // where GIO's pending answer goes
  Result m_firstAttempt = Result::NoAssociation;
  QTimer m_gioDeadline;
  QProcess m_opener;
  QTimer m_openerDeadline;
  bool m_finished = false;
};
