#pragma once

class CMainDialog;
class InstanceChannel;

// The window takes the channel's hand-offs until it closes. A copy started while the window
// closes must not hand its address to a window that is going: from the moment it closes,
// the channel is closed, free for that copy to open its own.
void ServeHandOffsUntilClosed(InstanceChannel& channel, CMainDialog& dialog);
