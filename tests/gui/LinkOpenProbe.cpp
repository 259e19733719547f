// Opens its one argument through the link layer, as a click on a link does, in a process of
// its own, and prints the result's name. GIO reads the desktop it is started on once per
// process, so each desktop a test builds gets a fresh probe.
#include <QCoreApplication>
#include <QMetaEnum>
#include <QTimer>

#include <cstdio>

#include "desktop/LinkOpener.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TARGET\n", argv[0]);
    return 2;
  }
  LinkOpener::Open(QString::fromUtf8(argv[1]), &app, [](LinkOpener::Result result) {
    std::printf("%s\n", QMetaEnum::fromType<LinkOpener::Result>().valueToKey(static_cast<int>(result)));
    QCoreApplication::quit();
  });
  return app.exec();
}
