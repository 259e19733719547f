#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "core/ByteTotal.h"
#include "localisation/CLocalizedDialog.h"
#include "mainwindow/MainQueryDisplay.h"

class CIconButton;
class CLinksWindow;
class CopiedLinksReader;
struct CopiedLinkList;
class WaylandClipboard;
class QMimeData;
class LocalizedTexts;
class ProfileStore;
class QueryService;
class QCheckBox;
class QLabel;
class QLineEdit;
class MainDialogQueryLink;
struct ProgramSettings;
struct QueryRequest;

// The program's window: URL box, size box, always-on-top check box, status line,
// and the query, paste and settings buttons. Its controls are its own; queries and
// the other parts of the program go through the calls below.
class CMainDialog : public CLocalizedDialog {
  Q_OBJECT
 public:
  // Control IDs, as language files and the control-to-text table know them.
  enum ControlId : std::uint32_t {
    IDOK = 1,
    IDC_URL = 1000,
    IDC_SIZE = 1001,
    IDC_TOPMOST = 1002,
    IDC_PASTE = 1003,
    IDC_STATUS = 1004,
    IDC_SETTINGS = 1005,
    IDC_URL_LABEL = 1016,
    IDC_SIZE_LABEL = 1017,
  };
  static constexpr std::uint32_t IDM_ABOUTBOX = 16;
  // The status line's name for screen readers (it has no label to lend it one).
  static constexpr std::uint32_t kStatusLineNameId = 8;
  static const ControlTextEntry MainControlTexts[];

  // The settings are read as they are at each moment and stored through `profile`; the
  // texts are the process's, loaded anew when the user picks another language; queries
  // and the clipboard's address rule come from `queries`.
  CMainDialog(ProgramSettings& settings, ProfileStore& profile, LocalizedTexts& texts, QueryService& queries,
              QWidget* parent = nullptr);
  ~CMainDialog() override;

  // The address given on the command line, asked once when the window first shows.
  void SetStartURL(const QString& address) { m_strStartURL = address; }
  // Renders, off screen, the glyphs a first copied address and its query will show: the
  // characters of an address, the size's digits and every status text.
  void PrepareTextDrawing();

  // The URL box's text.
  QString Address() const;
  // What a query started now is asked with: the user's choices as they stand.
  QueryRequest Request() const;

  // The query button and Enter: start a query; the window stays open. A folder's walk, the
  // one query that leaves the buttons on while it runs, gives way to it.
  void OnOK();
  // The clipboard changed: an address copied in another program is taken, once the
  // clipboard has stayed as it is for a moment.
  void OnDrawClipboard();
  // The paste button: the same capture by hand.
  void OnPasteURL();
  // The settings button: the settings dialog; once accepted, the language is loaded again
  // and the window's texts are set anew.
  void OnSettings();
  // Takes an HTTP or FTP address from the clipboard into the URL box and, when the user
  // wants it, asks for its size. True for a usable address or the URL box's own text.
  bool TakeURLFromClipboard(bool fromButton);
  // The same for a copied or dropped text; with AskEveryLink, one with two or more links
  // goes to the links window instead.
  bool TakeFromData(const QMimeData* data, bool fromButton);
  // The links window, made on its first use; none before.
  CLinksWindow* LinksWindow() const { return m_linksWindow; }
  // The texts of the labels, check box, tooltips and menu item, set again after the
  // language changed: built-in texts where the table has none.
  void SetControlTexts();
  // A second copy's hand-off: come forward and query a new address.
  void OnExchangeNotify(const std::optional<QByteArray>& message);

  std::shared_ptr<MainDialogQueryLink> QueryLink() const { return m_queryLink; }
  // After the window has closed: waits until every query thread it started has ended, at
  // most `timeout` in all. Returns whether none is left.
  bool WaitUntilQueriesEnd(std::chrono::milliseconds timeout);
  // False when the settings could not be written as the window closed.
  bool SettingsSavedAtClose() const { return m_settingsSavedAtClose; }
  QAction* AboutAction() const { return m_aboutAction; }

 signals:
  // The About item of the window's menu (or F1) was chosen.
  void AboutRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void accept() override;
  void done(int result) override;

 private:
  enum class TextMoment { Start, LanguageChanged };

  void CreateControls();
  void LayOutControls();
  void OnInitDialog();
  void ApplyTexts(TextMoment moment);
  void SetAccessibleNames();
  void OnShowWindow();
  void OnTopmost();
  void OnDestroy();
  void PutInTopmostBand(bool topmost);
  void RestoreWindowPosition();
  void PutAddress(const QString& address);
  // A newer address replaces the one being asked: the running query is cut off from the
  // window at once, as at closing, and ends on its own.
  void AbandonRunningQuery();
  // Stores the settings; a failure is said on stderr. Returns whether they were stored.
  bool SaveSettings();
  // Every link of the text, when it may hold two or more and the user wants them all sized:
  // they are looked for, and go to the links window (or, fewer after all, to the one-address
  // rule). False when the text is left to the one-address rule at once.
  bool TakeEveryLink(const QMimeData& data, bool fromButton);
  void OpenLinksWindow(const CopiedLinkList& links);
  // The one-address rule: the text into the URL box, asked when the user wants it.
  bool TakeOneAddress(const QMimeData* data, bool fromButton);

  ProgramSettings& m_settings;
  ProfileStore& m_profile;
  LocalizedTexts& m_texts;
  QueryService& m_queries;
  QString m_strStartURL;
  CIconButton* m_btnSettings;
  CIconButton* m_btnQuery;
  CIconButton* m_btnPaste;
  QLineEdit* m_editStatus;
  QLineEdit* m_editURL;
  QLineEdit* m_editSize;
  QCheckBox* m_checkTopmost;
  QIcon m_hIcon;
  QLabel* m_labelURL;
  QLabel* m_labelSize;
  QAction* m_aboutAction;
  MainQueryDisplay m_display;  // what queries show on; before the links that show on it
  std::shared_ptr<MainDialogQueryLink> m_queryLink;
  std::vector<std::shared_ptr<MainDialogQueryLink>> m_abandonedLinks;  // their threads may still end
  bool m_shown = false;
  bool m_framePlaced = false;  // the place was measured on the window manager's frame
  bool m_destroyed = false;
  bool m_settingsSavedAtClose = true;
  QTimer m_clipboardSettled;  // runs from the latest change that is to be taken
  CLinksWindow* m_linksWindow = nullptr;
  CopiedLinksReader* m_linksReader = nullptr;
  WaylandClipboard* m_wayland = nullptr;  // on Wayland itself only
};
