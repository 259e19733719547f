#include "app/CMainApp.h"

#include <QImageReader>
#include <QTimer>

#include "app/BackgroundWarmUp.h"
#include "app/FirstPaint.h"
#include "app/WindowHandOffs.h"
#include "settings/ProfileStore.h"
#include "dialogs/CAboutDialog.h"
#include "handoff/ChannelClaim.h"
#include "handoff/InstanceChannel.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/MainDialogQueryLink.h"

using namespace std::chrono_literals;

CMainApp::CMainApp(int& argc, char** argv, std::unique_ptr<ProfileStore> profile,
                   std::optional<QByteArray> startAddress)
    : CLocalizedApp(argc, argv), m_profile(std::move(profile)), m_startAddress(std::move(startAddress)) {
  // Desktops match the window to its menu entry (and its icon) by this name.
  setDesktopFileName("org.example.quorvane");
}

CMainApp::~CMainApp() = default;

bool CMainApp::LoadSettings() {
  Settings.Load(*m_profile);
  return true;
}

bool CMainApp::SaveSettings() {
  Settings.Save(*m_profile);
  return true;
}

int CMainApp::InitInstance() {
  LoadSettings();
  // The channel is this copy's before any box can hold the start up: a second start made
  // while one waits hands over to this copy instead of opening a window of its own.
  // Without the channel this copy receives nothing, and runs all the same.
  InstanceChannel exchangeChannel;
  if (std::optional<ChannelClaim> claim = ChannelClaim::Take()) exchangeChannel.Serve(std::move(*claim));
  WindowHandOffs handOffs(exchangeChannel);
  LoadLanguageFile(Settings.LanguageFile, false);

  CMainDialog dialog(Settings, *m_profile, Texts(), m_network);
  handOffs.ServeUntilClosed(dialog);
  // F1 and the About item: the About box over the window, for one modal run.
  QObject::connect(&dialog, &CMainDialog::AboutRequested, &dialog, [this, &dialog] {
    CAboutDialog about(Texts(), &dialog);
    about.exec();
  });
  // Ended after the window.
  BackgroundWarmUp warmUp;
  AfterFirstPaint(dialog, [&warmUp, &dialog] {
    // Qt's X11 clipboard asks every image format before it hands over any text: its plugins
    // are loaded here, so the first copy does not wait for them on the UI thread.
    warmUp.Start([] { QImageReader::supportedImageFormats(); });
    // On the UI thread, which owns the fonts, once the first paint has been shown.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.PrepareTextDrawing(); });
  });
  if (m_startAddress) dialog.SetStartURL(QString::fromLocal8Bit(*m_startAddress));
  dialog.exec();

  // A cancelled query ends at once; the wait only guards against one stuck in the system.
  m_queriesEnded = dialog.WaitUntilQueriesEnd(3s);
  // What the user set is lost when the last save failed: a script or session manager sees it.
  return dialog.SettingsSavedAtClose() ? 0 : 1;
}
