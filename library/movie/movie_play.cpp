// Playing movies: the frame a Theora movie shows now, pausing and resuming.
#include <cmath>

#include "library/base/timer.h"
#include "library/movie/movie_internal.h"
#include "library/sound/sound.h"

namespace {

int64_t Now() { return (int64_t)GetMicrosecondCount(0); }

// The movie's sound track, or -1 once it is gone (DeleteAllSoundHandles, the sound system's end):
// the pictures then go on by the clock alone.
int LiveSound(MOVIEREC *rec) {
    if (rec->sound != -1 && IsSoundHandlePlaying(rec->sound) == -1) rec->sound = -1;
    return rec->sound;
}

// The sound track's length in microseconds; 0 without one.
int64_t SoundLength(MOVIEREC *rec) {
    const int ms = LiveSound(rec) == -1 ? 0 : GetStreamLengthTime(rec->sound);
    return ms > 0 ? (int64_t)ms * 1000 : 0;
}

// The sound has played all it holds (or holds nothing).
bool SoundFinished(MOVIEREC *rec) {
    return LiveSound(rec) == -1 || GetSoundHandlePlayTime(rec->sound) >= GetStreamLengthTime(rec->sound);
}

// A looping movie's sound loops by itself when it lasts into the last picture's second half; a
// shorter one plays once a pass and starts again with the pictures.
int SoundPlayType(MOVIEREC *rec) {
    if (!(rec->playType & MOVIE_PLAY_LOOP)) return SOUND_PLAY_BACKGROUND;
    THEORAINFO info;
    GetTheoraInfo(rec->decoder, &info);
    const double soundFrames = (double)SoundLength(rec) * info.frameRate / 1000000.0;
    return soundFrames >= (double)info.frameCount - 0.5 ? SOUND_PLAY_LOOP : SOUND_PLAY_BACKGROUND;
}

// A Theora movie's frame by its clock, which its sound sets while it plays what it holds; the
// decoder steps forward to it. The clock goes on where the sound ends or is deleted, so every
// picture comes at its time whichever track is the longer.
void AdvanceTheoraMovie(MOVIEREC *rec) {
    THEORAINFO info;
    GetTheoraInfo(rec->decoder, &info);
    const bool loop = (rec->playType & MOVIE_PLAY_LOOP) != 0;
    const int64_t now = Now();
    const bool soundPlays = LiveSound(rec) != -1 && IsSoundHandlePlaying(rec->sound) == 1;
    if (soundPlays) {
        const int played = GetSoundHandlePlayTime(rec->sound);
        if (played < GetStreamLengthTime(rec->sound)) rec->startTime = now - (int64_t)played * 1000;
    }
    int64_t passStart = 0;
    const int64_t soundLength = SoundLength(rec);
    const int frame =
        MovieFrameAtTime(now - rec->startTime, info.frameRate, info.frameCount, soundLength, loop, &passStart);
    if (passStart > 0) {
        // A new pass: the sound starts again with the pictures.
        rec->startTime += passStart;
        if (rec->sound != -1) PlaySoundHandle(rec->sound, SoundPlayType(rec), 1);
    }
    const int current = GetTheoraFrameNumber(rec->decoder);
    if (frame != current) {
        int step = frame - current;
        if (step < 0) step += (int)info.frameCount;
        StepTheoraFrames(rec->decoder, step);
        rec->pictureCount++;
    } else if (!loop && !soundPlays && frame == info.frameCount - 1) {
        // The last picture is shown and the sound has ended: nothing more comes.
        rec->wantsToPlay = 0;
        rec->stopped = 1;
    }
}

// Starts a record as ResumeAllMovies does.
void StartRecord(MOVIEREC *rec) {
    if (rec->theora) {
        THEORAINFO info;
        GetTheoraInfo(rec->decoder, &info);
        // Rounded up: a picture's time cut to the microsecond below reads as the picture before,
        // which the decoder would reach only by going round the whole movie.
        const int64_t shown =
            (int64_t)std::ceil((double)GetTheoraFrameNumber(rec->decoder) * 1000000.0 / info.frameRate);
        rec->startTime = Now() - shown;
        // A sound that has played out this pass waits for the next.
        if (!SoundFinished(rec)) PlaySoundHandle(rec->sound, SoundPlayType(rec), 0);
    } else {
        ResumeDirectShowMovie(rec);
    }
    rec->stopped = 0;
    rec->wantsToPlay = 1;
}

}  // namespace

int64_t MoviePassLength(double frameRate, int64_t frameCount, int64_t soundLength) {
    // A damaged rate may make the pictures last longer than the clock counts.
    const double pictures = frameRate > 0 ? (double)frameCount * 1000000.0 / frameRate : 0;
    if (pictures >= (double)INT64_MAX / 2) return INT64_MAX / 2;
    return (int64_t)pictures > soundLength ? (int64_t)pictures : soundLength;
}

int MovieFrameAtTime(int64_t elapsed, double frameRate, int64_t frameCount, int64_t soundLength, int loop,
                     int64_t *passStart) {
    *passStart = 0;
    if (frameCount <= 0 || frameRate <= 0) return 0;
    if (elapsed < 0) elapsed = 0;
    const int64_t pass = MoviePassLength(frameRate, frameCount, soundLength);
    if (loop && pass > 0 && elapsed >= pass) {
        *passStart = elapsed / pass * pass;
        elapsed -= *passStart;
    }
    const int64_t frame = (int64_t)((double)elapsed * frameRate / 1000000.0);
    return (int)(frame < frameCount ? frame : frameCount - 1);
}

int CallMovieFrameCallback(MOVIEREC *rec, int handle) {
    // A callback that moves its own movie on (PauseMovie does) is not called again from there.
    if (!rec->callback || rec->inCallback) return 0;
    rec->inCallback = 1;
    rec->callback(handle, rec->userValue);
    // The callback may have closed the movie: its record is then gone.
    if (GetMovieRecord(handle) != rec) return -1;
    rec->inCallback = 0;
    rec->frameShown = 1;
    return 0;
}

int AdvanceMovieFrame(int handle) {
    MOVIEREC *rec = GetMovieRecord(handle);
    if (!rec) return -1;
    if (!rec->theora) {
        AdvanceDirectShowMovie(rec, handle);
        return 0;
    }
    if (rec->stopped) return 0;
    AdvanceTheoraMovie(rec);
    CallMovieFrameCallback(rec, handle);
    return 0;
}

int PauseMovie(int handle, int keep) {
    MOVIEREC *rec = GetMovieRecord(handle);
    if (!rec) return -1;
    if (rec->stopped) return 0;
    if (rec->theora) {
        if (LiveSound(rec) != -1) StopSoundHandle(rec->sound);
        AdvanceMovieFrame(handle);
        // Its frame callback may have closed it.
        if (GetMovieRecord(handle) != rec) return 0;
    } else {
        PauseDirectShowMovie(rec);
    }
    rec->stopped = 1;
    if (!keep) rec->wantsToPlay = 0;
    return 0;
}

void PauseAllMovies() {
    for (int slot = 0; slot < MOVIE_MAX_HANDLES; slot++)
        if (MOVIEREC *rec = g_movies.records[slot]) PauseMovie(MovieHandleOf(slot, rec->check), 1);
}

void ResumeAllMovies() {
    for (MOVIEREC *rec : g_movies.records)
        if (rec && rec->stopped && rec->wantsToPlay) StartRecord(rec);
}

int PlayMovie(int handle) {
    MOVIEREC *rec = GetMovieRecord(handle);
    if (!rec) return -1;
    if (rec->stopped) StartRecord(rec);
    return 0;
}
