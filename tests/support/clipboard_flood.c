// A clipboard owner that changes what it offers RATE times a second for SECONDS, as a
// program copying in a loop would, and answers every request for its text on the way.
// Afterwards it keeps offering the last text for a second, so a reader that waits for the
// clipboard to settle can take it, then exits and prints how many texts it offered.
//   clipboard_flood RATE SECONDS PREFIX   (text N is PREFIX followed by N)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static Atom clipboard, targets, utf8;

static void Answer(Display* display, const XSelectionRequestEvent* request, const char* text) {
  XSelectionEvent reply = {0};
  reply.type = SelectionNotify;
  reply.requestor = request->requestor;
  reply.selection = request->selection;
  reply.target = request->target;
  reply.time = request->time;
  reply.property = request->property != None ? request->property : request->target;
  if (request->target == targets) {
    Atom offered[] = {targets, utf8, XA_STRING};
    XChangeProperty(display, request->requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                    (unsigned char*)offered, 3);
  } else if (request->target == utf8 || request->target == XA_STRING) {
    XChangeProperty(display, request->requestor, reply.property, request->target, 8, PropModeReplace,
                    (const unsigned char*)text, (int)strlen(text));
  } else {
    reply.property = None;
  }
  XSendEvent(display, request->requestor, False, 0, (XEvent*)&reply);
}

// Answers whatever arrived, without waiting for more.
static void AnswerPending(Display* display, const char* text) {
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) Answer(display, &event.xselectionrequest, text);
  }
  XFlush(display);
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const double rate = atof(argv[1]), seconds = atof(argv[2]);
  Display* display = XOpenDisplay(NULL);
  if (!display || rate <= 0) return 1;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  clipboard = XInternAtom(display, "CLIPBOARD", False);
  targets = XInternAtom(display, "TARGETS", False);
  utf8 = XInternAtom(display, "UTF8_STRING", False);

  char text[4096] = "";
  long offered = 0;
  const double start = Now();
  for (double next = start + 1.0 / rate; Now() < start + seconds; next += 1.0 / rate) {
    snprintf(text, sizeof text, "%s%ld", argv[3], ++offered);
    // Owning the clipboard anew announces a change to every watcher, as each copy does.
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    do {
      AnswerPending(display, text);
      nanosleep(&(struct timespec){0, 100000}, NULL);
    } while (Now() < next);
  }
  for (const double settled = Now(); Now() < settled + 1.0;) {
    AnswerPending(display, text);
    nanosleep(&(struct timespec){0, 1000000}, NULL);
  }
  printf("%ld\n", offered);
  XCloseDisplay(display);
  return 0;
}
