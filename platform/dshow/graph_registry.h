// What file playbacks tell the graph's test face: they live (for its waits) and hand over pictures.
#pragma once

class FilePlayback;

void RegisterPlayback(FilePlayback *playback);
void UnregisterPlayback(FilePlayback *playback);
// A picture went to the renderer.
void NotePlaybackDelivery();
// A picture was converted to 24-bit RGB; its conversion wrote past its sample when `overran`.
void NotePlaybackConversion(bool overran);
