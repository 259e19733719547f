#pragma once

class ProfileStore;

// The user's choices did not reach the disk: one line on stderr saying where and why, so that
// whoever started the window (a terminal, a session's log) learns that they will be lost.
void SayUnsavedSettings(const ProfileStore& store);
