#include "mainwindow/CMainDialog.h"

#include <QAction>

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStringList>
#include <QToolTip>
#include <QWindow>

#include "mainwindow/AccessKeyText.h"
#include "settings/ProfileStore.h"
#include "settings/ProgramSettings.h"
#include "settings/UnsavedSettings.h"
#include "texts/VersionText.h"
#include "dialogs/CSettingsDialog.h"
#include "localisation/DialogUnits.h"
#include "localisation/LocalizedTexts.h"
#include "controls/CIconButton.h"
#include "controls/PreparedGlyphs.h"
#include "query/CaptureFromClipboard.h"
#include "mainwindow/EmbeddedIcons.h"
#include "mainwindow/MainDialogQueryLink.h"
#include "query/QueryRequest.h"
#include "mainwindow/WindowPositionRule.h"
#include "desktop/WaylandClipboard.h"
#include "links/CLinksWindow.h"
#include "links/CopiedLinksReader.h"
#include "query/CopiedLinks.h"
#include "query/LoginFiles.h"
#include "net/NetrcFile.h"
#include "texts/FileSizeFormat.h"
#include "query/QueryService.h"
#include "query/SizeQueryMessages.h"

const ControlTextEntry CMainDialog::MainControlTexts[] = {
    {IDC_URL_LABEL, 1}, {IDC_SIZE_LABEL, 2}, {IDC_TOPMOST, 3}, {ControlTextEntry::kEnd, 0}};

namespace {

// Window size and control places in dialog units, as the window was designed.
constexpr int kDialogWidth = 200;
constexpr int kDialogHeight = 67;

// How long the clipboard must stay unchanged before a copy is read: far below what a user
// notices, far above the gaps between the changes of a program that floods it.
constexpr int kClipboardSettleMs = 50;

// The icons' pixels are compiled in: no PNG is decoded and no image-format plugin is looked
// for at the start. The application icon gets the sizes the screen's scale calls for; its
// largest picture (256 pixels, a quarter of a megabyte for the window manager) only on a
// screen that scales.
QIcon ApplicationIcon() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const bool scaled = screen && screen->devicePixelRatio() > 1.0;
  QIcon icon;
  for (const char* name : {"quorvane-16", "quorvane-32", "quorvane-48"}) icon.addPixmap(QPixmap::fromImage(EmbeddedIcon(name)));
  if (scaled) icon.addPixmap(QPixmap::fromImage(EmbeddedIcon("quorvane-256")));
  return icon;
}

// A button's picture in both of its sizes: Qt picks the one for the screen it is painted on.
QIcon ButtonIcon(const std::string& name) {
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(EmbeddedIcon(name.c_str())));
  icon.addPixmap(QPixmap::fromImage(EmbeddedIcon((name + "-32").c_str())));
  return icon;
}

// What of a copy its links are looked for in: its HTML where it has some (a part of a page: its
// anchors), as offered, so that its own byte order mark or <meta> names its encoding; else its
// text. Only the first bytes of a large copy.
QByteArray LinkSource(const QMimeData& data) {
  constexpr auto kMost = static_cast<qsizetype>(CopiedLinks::kMostBytesRead);
  return (data.hasHtml() ? data.data(QStringLiteral("text/html")) : data.text().toUtf8()).left(kMost);
}

// Whether a copy may hold two links at all: two anchors, or two words that begin an address.
// A quick look, so that a copy of one address is taken at once, as ever.
bool MayHoldSeveralLinks(const QByteArray& source, bool html) {
  const QByteArray lower = source.toLower();
  if (html) return lower.count("href") >= 2;
  return lower.count("://") + lower.count("www.") >= 2;
}

}  // namespace

CMainDialog::CMainDialog(ProgramSettings& settings, ProfileStore& profile, LocalizedTexts& texts,
                         QueryService& queries, QWidget* parent)
    : CLocalizedDialog(texts, parent),
      m_settings(settings),
      m_profile(profile),
      m_texts(texts),
      m_queries(queries),
      m_hIcon(ApplicationIcon()),
      m_display(settings, texts) {
  m_queryLink = std::make_shared<MainDialogQueryLink>(&m_display, this, texts.Table(), queries);
  CreateControls();
  m_display.Attach({m_editURL, m_editStatus, m_editSize, m_btnQuery, m_btnPaste});
  OnInitDialog();
}

CMainDialog::~CMainDialog() { OnDestroy(); }

// The window as designed: places in dialog units, tab order as created.
void CMainDialog::CreateControls() {
  setWindowTitle("Quorvane");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_AlwaysShowToolTips);

  m_labelURL = new QLabel("&URL:", this);
  m_editURL = new QLineEdit(this);
  // An address is as long as it is: a shorter one would be another address.
  m_editURL->setMaxLength(std::numeric_limits<int>::max());
  m_labelURL->setBuddy(m_editURL);

  m_labelSize = new QLabel("&Размер:", this);
  m_editSize = new QLineEdit(this);
  m_editSize->setReadOnly(true);
  m_editSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_labelSize->setBuddy(m_editSize);

  m_checkTopmost = new QCheckBox("&Поверх всех окон", this);

  // Enter presses the focused button; anywhere else it presses the query button.
  m_btnQuery = new CIconButton(this);
  m_btnPaste = new CIconButton(this);
  m_btnSettings = new CIconButton(this);
  for (CIconButton* button : {m_btnQuery, m_btnPaste, m_btnSettings}) button->setAutoDefault(true);
  m_btnQuery->setDefault(true);

  m_editStatus = new QLineEdit(this);
  // A drop anywhere on the window is the window's (dropEvent), not a box's insertion.
  setAcceptDrops(true);
  for (QLineEdit* box : {m_editURL, m_editSize, m_editStatus}) box->setAcceptDrops(false);
  m_editStatus->setReadOnly(true);
  m_editStatus->setFocusPolicy(Qt::ClickFocus);

  RegisterControl(IDC_URL_LABEL, m_labelURL);
  RegisterControl(IDC_URL, m_editURL);
  RegisterControl(IDC_SIZE_LABEL, m_labelSize);
  RegisterControl(IDC_SIZE, m_editSize);
  RegisterControl(IDC_TOPMOST, m_checkTopmost);
  RegisterControl(IDOK, m_btnQuery);
  RegisterControl(IDC_PASTE, m_btnPaste);
  RegisterControl(IDC_SETTINGS, m_btnSettings);
  RegisterControl(IDC_STATUS, m_editStatus);

  connect(m_btnQuery, &QPushButton::clicked, this, &CMainDialog::OnOK);
  connect(m_btnPaste, &QPushButton::clicked, this, &CMainDialog::OnPasteURL);
  connect(m_btnSettings, &QPushButton::clicked, this, &CMainDialog::OnSettings);
  // X11 tells of every change of the CLIPBOARD selection, also while this window is inactive.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainDialog::OnDrawClipboard);
  // Wayland tells a window only while it is focused: wl-paste watches for it (WaylandClipboard).
  if (WaylandClipboard::Applies()) {
    m_wayland = new WaylandClipboard(this);
    connect(m_wayland, &WaylandClipboard::Changed, this, &CMainDialog::OnDrawClipboard);
    connect(m_wayland, &WaylandClipboard::Read, this, [this](const std::shared_ptr<QMimeData>& data) {
      // What was read is taken only if the window still watches and is still not in use.
      if (isVisible() && QApplication::activeWindow() != this && m_settings.WatchClipboard) TakeFromData(data.get(), false);
    });
    m_wayland->Start();
  }
  m_clipboardSettled.setSingleShot(true);
  m_clipboardSettled.setInterval(kClipboardSettleMs);
  connect(&m_clipboardSettled, &QTimer::timeout, this, [this] {
    if (!isVisible()) return;
    if (m_wayland)
      m_wayland->ReadNow();
    else
      TakeURLFromClipboard(false);
  });
  connect(m_checkTopmost, &QCheckBox::clicked, this, &CMainDialog::OnTopmost);
}

// Places the controls as designed, in dialog units. Where this font or a language needs
// more room than the design gives (a long label, wide digits in the size box, a long check
// box text), the control grows, what follows it on its row moves along and the window widens
// by what is missing, so no text is clipped; when the texts fit, nothing moves.
void CMainDialog::LayOutControls() {
  const QFontMetrics metrics(font());
  const QRect urlLabel = DialogUnits(7, 7, 18, 12);
  const int urlLabelWidth = std::max(urlLabel.width(), WidthForText(m_labelURL));
  const QRect urlBox = DialogUnits(29, 7, 143, 12).translated(urlLabelWidth - urlLabel.width(), 0);

  const QRect sizeLabel = DialogUnits(7, 27, 33, 12);
  const int sizeLabelWidth = std::max(sizeLabel.width(), WidthForText(m_labelSize));
  const QRect sizeBox = DialogUnits(41, 27, 51, 12).translated(sizeLabelWidth - sizeLabel.width(), 0);
  const int sizeWidth = std::max(sizeBox.width(), metrics.horizontalAdvance("4 294 967 295") + 12);
  const QRect check = DialogUnits(99, 27, 73, 12);
  const int checkLeft = std::max(check.left(), sizeBox.left() + sizeWidth + 6);
  const int checkWidth = std::max(check.width(), WidthForText(m_checkTopmost));
  const int widen =
      std::max({0, checkLeft + checkWidth - check.right() - 1, urlLabelWidth - urlLabel.width()});

  m_labelURL->setGeometry(urlLabel.left(), urlLabel.top(), urlLabelWidth, urlLabel.height());
  m_editURL->setGeometry(urlBox.adjusted(0, 0, widen - (urlLabelWidth - urlLabel.width()), 0));
  m_labelSize->setGeometry(sizeLabel.left(), sizeLabel.top(), sizeLabelWidth, sizeLabel.height());
  m_editSize->setGeometry(sizeBox.left(), sizeBox.top(), sizeWidth, sizeBox.height());
  m_checkTopmost->setGeometry(checkLeft, check.top(), checkWidth, check.height());
  m_btnQuery->setGeometry(DialogUnits(176, 6, 17, 16).translated(widen, 0));
  m_btnPaste->setGeometry(DialogUnits(176, 25, 17, 16).translated(widen, 0));
  m_btnSettings->setGeometry(DialogUnits(176, 44, 17, 16).translated(widen, 0));
  m_editStatus->setGeometry(DialogUnits(7, 48, 165, 12).adjusted(0, 0, widen, 0));
  setFixedSize(DialogUnits(0, 0, kDialogWidth, kDialogHeight).size() + QSize(widen, 0));
}

void CMainDialog::OnInitDialog() {
  m_aboutAction = new QAction(this);
  m_aboutAction->setShortcut(QKeySequence::HelpContents);
  addAction(m_aboutAction);
  connect(m_aboutAction, &QAction::triggered, this, &CMainDialog::AboutRequested);

  setWindowIcon(m_hIcon);
  PutInTopmostBand(m_settings.TopmostWindow);
  m_checkTopmost->setChecked(m_settings.TopmostWindow);
  ApplyTexts(TextMoment::Start);

  m_btnQuery->SetIcon(ButtonIcon("query"));
  m_btnPaste->SetIcon(ButtonIcon("paste"));
  m_btnSettings->SetIcon(ButtonIcon("settings"));

  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, Qt::white);
  tips.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(tips);

  setWindowTitle(QString::fromStdString("Quorvane " + GetVersionText()));
  move(0, 0);
  // The stored place is given before the window exists, so that a window manager puts its
  // frame's corner there. Moved once shown, the window's client area would go there, under a
  // frame Qt does not know yet, and every start would creep by the frame's title bar.
  if (m_settings.SaveWindowPos) RestoreWindowPosition();
}

void CMainDialog::SetControlTexts() { ApplyTexts(TextMoment::LanguageChanged); }

// At the start a text the table lacks leaves the control as designed (with its access
// key); after a change of language the built-in text takes its place.
void CMainDialog::ApplyTexts(TextMoment moment) {
  if (moment == TextMoment::Start) {
    ApplyLanguage(MainControlTexts);
  } else {
    m_labelURL->setText(m_texts.Text(1, "URL:"));
    m_labelSize->setText(m_texts.Text(2, "Размер:"));
    m_checkTopmost->setText(m_texts.Text(3, "Поверх всех окон"));
  }
  LayOutControls();
  m_btnQuery->setToolTip(m_texts.Text(4, "Запрос размера файла"));
  m_btnPaste->setToolTip(m_texts.Text(5, "Вставить URL из буфера обмена"));
  m_btnSettings->setToolTip(m_texts.Text(6, "Настройки программы"));
  m_aboutAction->setText(m_texts.Text(51, "&О программе..."));
  SetAccessibleNames();
  m_display.ShowSizeTip();
}

// What a screen reader reads for each control, in the window's language: a button has only
// its picture, so its tip; a box its label; the status line a name of its own.
void CMainDialog::SetAccessibleNames() {
  auto readAloud = [](const QString& shown) { return WidgetText(WithoutAccessKey(shown.toStdString())); };
  for (CIconButton* button : {m_btnQuery, m_btnPaste, m_btnSettings}) button->setAccessibleName(button->toolTip());
  m_editURL->setAccessibleName(readAloud(m_labelURL->text()));
  m_editSize->setAccessibleName(readAloud(m_labelSize->text()));
  m_checkTopmost->setAccessibleName(readAloud(m_checkTopmost->text()));
  m_editStatus->setAccessibleName(m_texts.Text(kStatusLineNameId, "Строка состояния"));
}

// Measured on the frame as far as it is known. A window that is where the rule puts it is not
// moved: a move of a window whose frame Qt does not know yet would place its client area.
void CMainDialog::RestoreWindowPosition() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen ? screen->geometry().size() : QSize();
  const QRect frame = frameGeometry();
  const WindowPlacement placed =
      RestoredWindowPosition(m_settings.xWindowPos, m_settings.yWindowPos, {frame.left(), frame.top()}, frame.width(),
                             frame.height(), screenSize.width(), screenSize.height());
  if (QPoint(placed.left, placed.top) != frame.topLeft()) move(placed.left, placed.top);
}

// Changes the band without hiding the window: re-creating it would move it and
// would end the modal run.
void CMainDialog::PutInTopmostBand(bool topmost) {
  const Qt::WindowFlags flags = topmost ? windowFlags() | Qt::WindowStaysOnTopHint
                                        : windowFlags() & ~Qt::WindowStaysOnTopHint;
  overrideWindowFlags(flags);
  if (QWindow* window = windowHandle()) window->setFlags(flags);
}

void CMainDialog::OnTopmost() {
  const bool topmost = m_checkTopmost->isChecked();
  PutInTopmostBand(topmost);
  if (m_linksWindow) m_linksWindow->SetTopmost(topmost);
  m_settings.TopmostWindow = topmost;
  SaveSettings();
}

QString CMainDialog::Address() const { return m_editURL->text(); }

QueryRequest CMainDialog::Request() const {
  QueryRequest request;
  request.askHttps = m_settings.AskHttps;
  request.askSizeOtherWays = m_settings.AskSizeOtherWays;
  request.addUpFolders = m_settings.AddUpFolders;
  // As wget and lftp do, the user's .netrc serves where it is there.
  request.netrcFileIfThere = NetrcFile::UserDefault();
  if (!m_settings.CookieFile.empty()) request.cookieFile = m_settings.CookieFile;
  return request;
}

void CMainDialog::PutAddress(const QString& address) {
  m_editURL->setText(address);
  m_editURL->setCursorPosition(0);
}

void CMainDialog::OnOK() {
  // The buttons are on while a query still runs only during a folder's walk (or in the moment
  // a query ends): the new query takes its place, as a handed-over address does.
  if (m_btnQuery->isEnabled()) AbandonRunningQuery();
  m_queryLink->Start(Request());
}

// Every read asks the clipboard's owner and waits for it on the UI thread. A program that
// changes the clipboard hundreds of times a second would have the window do nothing else,
// so only the text that stays is read: the timer starts again with each change, and a change
// that is not to be taken (the window active, watching off) cancels the one before it.
void CMainDialog::OnDrawClipboard() {
  if (isVisible() && QApplication::activeWindow() != this && m_settings.WatchClipboard)
    m_clipboardSettled.start();
  else
    m_clipboardSettled.stop();
}

void CMainDialog::PrepareTextDrawing() {
  // Every printable ASCII character: an address is made of them, the size of digits and blanks.
  QString ascii;
  for (char c = ' '; c <= '~'; ++c) ascii += QLatin1Char(c);
  QStringList texts{ascii};
  for (auto id = static_cast<std::uint32_t>(SizeQueryMessages::kBadAddress);
       id <= SizeQueryMessages::kLastMessage; ++id)
    texts += WidgetText(SizeQueryMessages::Text(m_texts.Table(), static_cast<SizeQueryMessages::Id>(id)));
  PrepareGlyphs(m_editURL->font(), texts);
  if (m_editStatus->font() != m_editURL->font()) PrepareGlyphs(m_editStatus->font(), texts);
}

void CMainDialog::OnPasteURL() { TakeURLFromClipboard(true); }

// The dialog is the window's child, so the window manager keeps it over the window; the
// window still takes clipboard changes and hand-offs while it is open.
void CMainDialog::OnSettings() {
  CSettingsDialog settings(m_settings, m_profile, m_texts, this);
  if (settings.exec() != QDialog::Accepted) return;
  m_texts.LoadLanguageFile(m_settings.LanguageFile, false);
  m_display.ShowStatus(QString());
  SetControlTexts();
}

bool CMainDialog::TakeURLFromClipboard(bool fromButton) {
  // Asking another program for its text blocks; Qt gives up on an owner that does not
  // answer within its clipboard timeout (5 s), and the capture then finds no text.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The links window's own copy is the user's to paste elsewhere, never a new list.
  if (!fromButton && data && data->hasFormat(CLinksWindow::kOwnCopyFormat)) return false;
  return TakeFromData(data, fromButton);
}

bool CMainDialog::TakeEveryLink(const QMimeData& data, bool fromButton) {
  if (!m_settings.AskEveryLink) return false;
  const bool html = data.hasHtml();
  QByteArray source = LinkSource(data);
  if (!MayHoldSeveralLinks(source, html)) return false;
  // The links are looked for beside the UI thread; a copy that holds fewer than two after all
  // is then taken as one address would be.
  auto text = std::make_shared<QMimeData>();
  if (data.hasText()) text->setText(data.text());
  if (!m_linksReader) m_linksReader = new CopiedLinksReader(this);
  m_linksReader->Read(std::move(source), html, m_settings.AskHttps, [this, text, fromButton](CopiedLinkList links) {
    if (links.addresses.size() >= 2)
      OpenLinksWindow(links);
    else
      TakeOneAddress(text.get(), fromButton);
  });
  return true;
}

void CMainDialog::OpenLinksWindow(const CopiedLinkList& links) {
  if (!m_linksWindow) m_linksWindow = new CLinksWindow(m_settings, m_texts, this);
  m_linksWindow->SetTopmost(m_settings.TopmostWindow);
  QueryRequest request = Request();
  request.unreadableFile = LoginFiles::Take(request);
  m_linksWindow->ShowLinks(links.addresses, links.leftOut, request);
}

bool CMainDialog::TakeFromData(const QMimeData* data, bool fromButton) {
  if (data && TakeEveryLink(*data, fromButton)) return true;
  return TakeOneAddress(data, fromButton);
}

bool CMainDialog::TakeOneAddress(const QMimeData* data, bool fromButton) {
  // A disabled query button means a query is running: the text is not even read.
  if (!m_btnQuery->isEnabled()) return false;
  if (!data || !data->hasText()) return false;
  const ClipboardCapture capture =
      CaptureFromClipboard(data->text().toStdString(), Address().toStdString(), m_settings.AskHttps);
  if (capture.verdict == ClipboardCapture::Verdict::SameAsUrlBox) return true;
  m_display.ShowStatus(QString());
  if (capture.verdict == ClipboardCapture::Verdict::Take) {
    PutAddress(QString::fromStdString(capture.address));
    if (m_settings.AutoAskSize) OnOK();
    return true;
  }
  if (fromButton) {
    using namespace SizeQueryMessages;
    m_display.ShowStatus(WidgetText(Text(m_texts.Table(), kBadAddress)));
  }
  return false;
}

// A link or a text dropped anywhere on the window is taken as the paste button takes one.
void CMainDialog::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data->hasText() || data->hasHtml() || data->hasUrls()) event->acceptProposedAction();
}

void CMainDialog::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  // A dragged link may come as its address list alone.
  QMimeData text;
  if (!data->hasText() && !data->hasHtml() && data->hasUrls()) {
    QStringList addresses;
    for (const QUrl& url : data->urls()) addresses << url.toString();
    text.setText(addresses.join('\n'));
    data = &text;
  }
  event->acceptProposedAction();
  TakeFromData(data, true);
}

// Enter reaches the default button; a dialog's own accept would close the window.
void CMainDialog::accept() { OnOK(); }

void CMainDialog::showEvent(QShowEvent* event) {
  CLocalizedDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  // Where the frame is known by now (no window manager, or one that has framed the window
  // already), a place pulled back from the screen's edge is measured again on it.
  if (m_settings.SaveWindowPos) RestoreWindowPosition();
  OnShowWindow();
}

// A window manager frames the window after it shows, and only then is the frame's size known:
// a place pulled back from the screen's edge is measured once more on it, so that the frame's
// far edge, not the client area's, meets the screen's.
void CMainDialog::moveEvent(QMoveEvent* event) {
  CLocalizedDialog::moveEvent(event);
  if (!m_shown || m_framePlaced || frameGeometry() == geometry()) return;
  m_framePlaced = true;
  if (m_settings.SaveWindowPos) RestoreWindowPosition();
}

void CMainDialog::OnShowWindow() {
  if (m_strStartURL.isEmpty()) return;
  // A text this long is no address (as for a copy), and would cost the box hundreds of MiB.
  if (std::size_t(m_strStartURL.toUtf8().size()) > kMaxAddressBytes) {
    m_display.ShowStatus(WidgetText(SizeQueryMessages::Text(m_texts.Table(), SizeQueryMessages::kBadAddress)));
    return;
  }
  PutAddress(m_strStartURL);
  OnOK();
}

void CMainDialog::OnExchangeNotify(const std::optional<QByteArray>& message) {
  // A minimised window shows nothing of the address it is handed, topmost or not.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  if (!m_settings.TopmostWindow) {
    raise();
    activateWindow();
  }
  if (!message || message->isEmpty()) return;
  // The address ends at the first NUL, if the message holds one.
  const QByteArray address = message->left(message->indexOf('\0') < 0 ? message->size() : message->indexOf('\0'));
  if (address.isEmpty() || std::size_t(address.size()) > kMaxAddressBytes || address == m_editURL->text().toUtf8())
    return;
  AbandonRunningQuery();
  PutAddress(QString::fromUtf8(address));
  OnOK();
}

void CMainDialog::AbandonRunningQuery() {
  if (!m_queryLink->Busy()) return;
  m_queryLink->Detach();
  std::erase_if(m_abandonedLinks, [](const auto& link) { return !link->Busy(); });
  m_abandonedLinks.push_back(m_queryLink);
  m_queryLink = std::make_shared<MainDialogQueryLink>(&m_display, this, m_texts.Table(), m_queries);
  // The abandoned query never gets to give the buttons back.
  m_display.EnableQueryButtons(true);
}

bool CMainDialog::WaitUntilQueriesEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto allEnded = m_queryLink->WaitUntilIdle(timeout);
  for (const auto& link : m_abandonedLinks) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    allEnded = link->WaitUntilIdle(std::max(left, std::chrono::milliseconds(0))) && allEnded;
  }
  return allEnded;
}

void CMainDialog::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(m_aboutAction);
  menu.exec(event->globalPos());
}

void CMainDialog::done(int result) {
  OnDestroy();
  CLocalizedDialog::done(result);
}

// The window's end: queries still running lose their window, and its place is kept.
void CMainDialog::OnDestroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  m_clipboardSettled.stop();
  m_queryLink->Detach();
  if (!m_settings.SaveWindowPos) return;
  m_settings.xWindowPos = frameGeometry().left();
  m_settings.yWindowPos = frameGeometry().top();
  m_settingsSavedAtClose = m_settings.SaveWindowPosition(m_profile);
  if (!m_settingsSavedAtClose) SayUnsavedSettings(m_profile);
}

bool CMainDialog::SaveSettings() {
  if (m_settings.Save(m_profile)) return true;
  SayUnsavedSettings(m_profile);
  return false;
}
