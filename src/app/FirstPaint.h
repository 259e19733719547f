#pragma once

#include <functional>

class QObject;

// Runs `action` once, as soon as a top-level window among `watched` (a window, or qApp for
// any window) has been painted for the first time and that paint has been flushed: work
// that can wait is kept off the window's way to the screen.
void AfterFirstPaint(QObject& watched, std::function<void()> action);
