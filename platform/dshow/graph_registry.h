// What file playbacks tell the graph's test face: they live (for its waits) and hand over pictures.
#pragma once

class FilePlayback;

void RegisterPlayback(FilePlayback *playback);
void UnregisterPlayback(FilePlayback *playback);
// A picture went to the renderer; its conversion wrote past the sample when `overran`.
void NotePlaybackDelivery(bool overran);
