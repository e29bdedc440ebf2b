// Movie handles: a playing video file whose current frame feeds a graph. Ogg Theora files play
// through the library's own decoder (their Vorbis track as a stream sound); other files go to a
// DirectShow filter graph that renders into the library's renderer filter. The draw entries move a
// bound movie on before drawing its graph; the window pauses and resumes all movies with its
// activation. Main thread only.
#pragma once

#include <kelmor/kelmor.h>

#include <cstdint>

#include "library/graphics/base_image.h"
#include "library/movie/theora_decoder.h"

#define MOVIE_MAX_HANDLES 100
#define MOVIE_PLAY_LOOP 2  // bit of the play type

struct IGraphBuilder;
struct IMediaControl;
struct IMediaSeeking;
struct IBasicAudio;
class MovieRenderer;

struct MOVIEREC {
    int32_t check;
    int32_t playType;  // 1 after open; MOVIE_PLAY_LOOP = loop
    int32_t theora;    // 1: the Theora decoder plays it
    THEORADEC *decoder;
    int64_t startTime;  // microsecond clock of frame 0 of the present pass (set by the sound while it plays)
    uintptr_t file;     // the file the decoder reads
    int32_t sound;      // the movie's sound track, or -1
    IGraphBuilder *graph;
    IMediaControl *control;
    IMediaSeeking *seeking;
    IBasicAudio *audio;
    MovieRenderer *renderer;
    int64_t frameTime;     // the stream's duration (100 ns units; 0 read becomes 166,666)
    int64_t stopPosition;  // 100 ns units
    int32_t width, height;
    int32_t wantsToPlay;
    int32_t stopped;     // stopped or paused (1 after open)
    int32_t frameShown;  // the frame callback ran
    int32_t inCallback;  // the frame callback is running
    int32_t tempFile;    // path names a temporary copy, deleted at close
    char path[260];
    BASEIMAGE frameImage;      // the renderer's frame (DirectShow): 24-bit RGB over its pixels
    BASEIMAGE *frameImageRef;  // what graphs read: the decoder's RGB image or frameImage
    void (*callback)(int movie, int value);
    int32_t userValue;
    int32_t option;        // the movie option it was opened with
    int64_t pictureCount;  // pictures the movie has shown (0: none yet); also tells them apart
};

MOVIEREC *GetMovieRecord(int handle);
// The library's end: closes every movie still open (a graph's closed with its graph before).
void CloseAllMovies();

// Library start: fills the graph layer's movie entries.
void ConnectMovieLayer();

// Pure pacing rules of the Theora branch. A pass lasts as long as the longer of the pictures and
// the sound (soundLength microseconds, 0 without one).
int64_t MoviePassLength(double frameRate, int64_t frameCount, int64_t soundLength);
// The frame `elapsed` microseconds after frame 0: the last one stays until the pass ends, and
// with the loop bit the next pass begins then; *passStart gets where the present pass began
// (0 in the first).
int MovieFrameAtTime(int64_t elapsed, double frameRate, int64_t frameCount, int64_t soundLength, int loop,
                     int64_t *passStart);
