/*
 * Picks each axis of the start-up position on its own, so one stored edge can be used while the
 * other keeps the current place.
 */
#include "mainwindow/WindowPositionRule.h"

#include "settings/ProgramSettings.h"

namespace {

int RestoredEdge(std::int32_t stored, int current, int windowExtent, int screenExtent) {
  if (stored == ProgramSettings::kNoPosition) return current;
  // Screen 1920 wide, window 400, stored 2000: the left edge becomes 1520.
  if (stored >= screenExtent) return screenExtent - windowExtent;
  return stored;
}

}  // namespace

WindowPlacement RestoredWindowPosition(std::int32_t storedX, std::int32_t storedY, WindowPlacement current,
                                       int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
  return {RestoredEdge(storedX, current.left, windowWidth, screenWidth),
          RestoredEdge(storedY, current.top, windowHeight, screenHeight)};
}
