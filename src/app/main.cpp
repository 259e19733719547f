// quorvane: the window, or the hand-off of an address to the window that runs. A second
// start hands over before any of Qt is set up, and leaves.
#include <QByteArray>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/CMainApp.h"
#include "app/StartupHandOff.h"
#include "core/SettingsFile.h"

namespace {

// Clipboard changes made by other programs reach an unfocused window under
// Wayland only through XWayland, so X11 is preferred where it is available.
void PreferX11() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace

int main(int argc, char* argv[]) {
  // The command line is one address and nothing else, kept exactly as given.
  std::optional<std::string> startAddress;
  if (argc > 1) startAddress = std::string(argv[1]);
  // The settings file is read once: for the hand-off, then for the window.
  auto settings = std::make_unique<SettingsFile>(SettingsFile::ForProgram());
  if (const auto handedOver = HandOffBeforeTheWindow(*settings, startAddress)) return *handedOver;

  PreferX11();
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
