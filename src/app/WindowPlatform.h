#pragma once

// Chooses, before Qt is set up, the display the window opens on: the X server when one opens
// (clipboard changes made by other programs reach an unfocused window there, also through
// XWayland), else the Wayland compositor. A platform the user named in QT_QPA_PLATFORM is
// kept; only its display is tried. Returns false when no display opens: Qt would abort
// there, so the caller says so in one line and ends.
bool ChooseWindowPlatform();
