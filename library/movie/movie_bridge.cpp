// The graph layer's movie entries, filled at library start.
#include "library/graphics/graph_bridge.h"
#include "library/graphics/graphics_state.h"
#include "library/movie/movie_internal.h"
#include "library/movie/movie_renderer.h"

namespace {

int AdvanceForGraph(int movie, int) { return AdvanceMovieFrame(movie); }

// A Theora frame is converted to RGB first; a DirectShow frame kept as the decoder's picture too.
BASEIMAGE *FrameImage(int movie) {
    MOVIEREC *rec = GetMovieRecord(movie);
    if (!rec) return nullptr;
    if (rec->theora) ConvertTheoraFrame(rec->decoder, 1, 0);
    else DirectShowFrameImage(rec);
    return rec->frameImageRef && rec->frameImageRef->pixels ? rec->frameImageRef : nullptr;
}

// A Theora frame is lent and converted straight into the caller's rows, and so is a DirectShow
// frame that the renderer kept as the decoder's picture (the graph asks only for a new one).
int FrameHold(int movie, int width, int height) {
    MOVIEREC *rec = GetMovieRecord(movie);
    if (!rec || width != rec->width || height != rec->height) return -1;
    if (rec->theora) return HoldTheoraFrame(rec->decoder);
    return rec->renderer && rec->renderer->FramePicture() ? 1 : -1;
}

void FrameRows(int movie, int first, int count, void *bits, int pitch) {
    MOVIEREC *rec = GetMovieRecord(movie);
    if (!rec) return;
    if (rec->theora) ConvertTheoraRows(rec->decoder, first, count, (uint8_t *)bits, pitch);
    else if (IMediaPicture *picture = rec->renderer ? rec->renderer->FramePicture() : nullptr)
        picture->ConvertRows(first, count, (BYTE *)bits, pitch);
}

void FrameRelease(int movie) {
    MOVIEREC *rec = GetMovieRecord(movie);
    if (rec && rec->theora) ReleaseTheoraFrame(rec->decoder);
}

int64_t PictureCount(int movie) {
    MOVIEREC *rec = GetMovieRecord(movie);
    return rec ? rec->pictureCount : 0;
}

// Only a decoder that was given a YUV surface keeps its frame there.
IDirect3DSurface9 *FrameSurface(int movie) {
    MOVIEREC *rec = GetMovieRecord(movie);
    if (!rec || !rec->theora || !GetTheoraYuvSurface(rec->decoder)) return nullptr;
    ConvertTheoraFrame(rec->decoder, 0, 1);
    return GetTheoraYuvSurface(rec->decoder);
}

int Option(int movie) {
    MOVIEREC *rec = GetMovieRecord(movie);
    return rec ? rec->option : -1;
}

}  // namespace

void ConnectMovieLayer() {
    g_graphics.graphBridge.openMovie = OpenMovie;
    g_graphics.graphBridge.closeMovie = CloseMovieHandle;
    g_graphics.graphBridge.setMovieFrameCallback = SetMovieFrameCallback;
    g_graphics.graphBridge.advanceMovieFrame = AdvanceForGraph;
    g_graphics.graphBridge.playMovie = PlayMovie;
    g_graphics.graphBridge.movieOption = Option;
    g_graphics.graphBridge.movieFrameImage = FrameImage;
    g_graphics.graphBridge.moviePictureCount = PictureCount;
    g_graphics.graphBridge.movieFrameHold = FrameHold;
    g_graphics.graphBridge.movieFrameRows = FrameRows;
    g_graphics.graphBridge.movieFrameRelease = FrameRelease;
    g_graphics.graphBridge.movieFrameSurface = FrameSurface;
}
