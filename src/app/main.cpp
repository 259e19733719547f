// quorvane: the window, or the hand-off of an address to the window that runs. A second
// start hands over before any of Qt is set up, and leaves.
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/CMainApp.h"
#include "app/HelpAndVersion.h"
#include "app/StartupHandOff.h"
#include "app/WindowPlatform.h"
#include "settings/SettingsFile.h"

int main(int argc, char* argv[]) {
  if (const auto answered = AnswerHelpOrVersion(argc > 1 ? argv[1] : nullptr)) return *answered;
  // Otherwise the command line is one address and nothing else, kept exactly as given.
  std::optional<std::string> startAddress;
  if (argc > 1) startAddress = std::string(argv[1]);
  // The settings file is read once: for the hand-off, then for the window.
  auto settings = std::make_unique<SettingsFile>(SettingsFile::ForProgram());
  if (const auto handedOver = HandOffBeforeTheWindow(*settings, startAddress)) return *handedOver;

  if (!ChooseWindowPlatform()) {
    std::fputs("quorvane: no display to open a window on (DISPLAY and WAYLAND_DISPLAY open none); "
               "quorvane-size ADDRESS answers from a terminal\n",
               stderr);
    return 1;
  }
  std::optional<QByteArray> address;
  if (startAddress) address = QByteArray::fromStdString(*startAddress);
  // Qt sees only the program's name, so no address is ever taken for one of Qt's own options.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  CMainApp app(qtArgc, qtArgv, std::move(settings), std::move(address));
  const int status = app.InitInstance();
  if (!app.QueriesEnded()) std::_Exit(status);  // a query thread still holds the network
  return status;
}
