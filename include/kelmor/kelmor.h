// Kelmor: a multimedia game library. Window and message pump, 2D drawing of images and text,
// 3D models, sound and music, movies, keyboard and pads, files and archives, a log.
//
// This is the one header a program includes:
//
//     #include <kelmor/kelmor.h>
//
// It is a C++ header (the calls have C++ linkage). Everything it names is listed below, grouped
// by subject; docs/using-kelmor.md in the source tree shows a whole program.
//
// Conventions of every call:
//   - Results: 0 on success and -1 on failure, or a handle (an int, never negative) and -1.
//     A bad or stale handle, or a handle of another kind, gives -1 without a log line
//     (DrawTextWithFont alone logs a bad font handle); failed loads and creations write the file
//     or face and the reason to the log "Log.txt" (see Log). Model handles carry no check count:
//     the slot handed out last is the first looked at for the next model, so a deleted model's
//     handle can name a later model (the next one, when it was the model made last): drop a
//     handle once its model is deleted. The model calls look at a handle's type bits (27-30) and
//     its low 17 bits only. Data-file handles carry no check count either (see Files).
//   - A pointer a call reads or fills must not be null: such a call gives -1 (OpenDataFile 0).
//     Only the outputs noted "may be null" may be, and a null text draws nothing.
//   - Before InitLibrary and after EndLibrary there is nothing to pump, clear, draw or show, and
//     no graph, font, light, sound, movie or model can be made: those calls give -1.
//   - Memory that runs out fails the call that needed it as any refusal does (-1, or 0 for
//     OpenDataFile, with the reason in the log), never with an exception or an end of the
//     program; what was made before goes on, and a screen mode change keeps the mode before.
//   - Text is Shift-JIS (code page 932): file names, strings drawn, log lines. With GCC, compile
//     a UTF-8 source with -finput-charset=UTF-8 -fexec-charset=CP932 so its literals are so.
//   - Angles are radians. Screen coordinates are pixels, x to the right, y downwards (3D space
//     has y upwards: see ResetTargetCamera).
//   - Colour codes (the uint32_t colours of text) come from MakeScreenColour, after
//     InitLibrary; other calls take red, green and blue as 0..255 each.
//   - Main thread only.
#pragma once

#ifndef __cplusplus
#error "kelmor.h is a C++ header: compile this file as C++ (g++, or a .cpp name); the calls have C++ linkage"
#else

#include <stddef.h>
#include <stdint.h>

// ---- types ---------------------------------------------------------------------------------

// A point or direction in 3D.
struct VEC3 {
    float x, y, z;
};

// A 4 x 4 matrix, row-vector form: p' = p x M, the translation in m[12], m[13], m[14];
// A x B applies A first.
struct MAT44 {
    float m[16];
};

// A local date and time.
struct DATEREC {
    int year;
    int month;  // 1-12
    int day;
    int hour;
    int minute;
    int second;
};

// ---- start and end -------------------------------------------------------------------------
//
// Order: settings (ChangeWindowMode, SetMainWindowTitle, ChangeWindowIcon, SelectHardwareRendering)
// first, then InitLibrary, then SetDrawTarget(BACK_PAGE), then the frame loop, then EndLibrary.

// Starts the library: window, input, sound, graphics. 0, or -1 (the log says why). 0 also when
// already started.
int InitLibrary();
// Ends it: every handle still open is released and the window closes. 0.
int EndLibrary();

// ---- window and message pump ---------------------------------------------------------------

// 1 window mode, 0 full screen (the default); any other flag is taken as 1. Before InitLibrary
// it chooses how the window starts; later it switches the running one, through ChangeScreenMode
// (what the program made is released: see there), and a flag for the mode it is in does nothing.
int ChangeWindowMode(int windowMode);
// The window title ("Kelmor" when none is set); Shift-JIS, not null (-1). At most 255 bytes: a
// longer title is cut before the first character that does not fit whole.
int SetMainWindowTitle(const char *title);
// The window's icon by resource number (0: the standard icon).
int ChangeWindowIcon(int id);

// Once a frame: handles the window's messages and refills playing streams (movies move on when
// drawn, or by AdvanceMovieFrame). 0, or -1 once the window was closed (then leave the loop and
// call EndLibrary), and before InitLibrary or after EndLibrary.
int ProcessWindowMessages();

int IsWindowMode();
// 1 while the window has the focus. While it does not, the library waits inside its calls.
int IsWindowActive();
// Size and colour bits of the desktop; any pointer may be null. 0.
int GetDesktopSize(int *width, int *height, int *colourBits);
// The mouse position in screen pixels (window mode: relative to the window's client area); any
// pointer may be null. 0.
int GetMousePosition(int *x, int *y);
// 0 hides the mouse cursor over the window, 1 shows it, -1 applies the wanted state again.
int SetMouseDisplay(int flag);

// ---- screens and drawing -------------------------------------------------------------------

// Draw targets besides graph handles (a graph made while SetDrawableGraphMode(1) is on).
enum {
    BACK_PAGE = -2,   // the back screen: draw a frame here, then PresentBackScreen
    FRONT_PAGE = -4,  // the front screen (the target after InitLibrary); see SetDrawTarget
};

// Where draws go: BACK_PAGE, FRONT_PAGE or a drawable graph. Call SetDrawTarget(BACK_PAGE) once
// after InitLibrary: while the front screen is the target the library also shows it from a
// 32 ms timer, and a loop that would run at 60 frames a second runs at about 40, without any
// error.
int SetDrawTarget(int handle);
int GetDrawTarget();
// Limits drawing to the rectangle (x1, y1)-(x2, y2) of the target (corners in either order, held
// to the target; an empty one draws nothing). 0; -1 before InitLibrary and after EndLibrary.
int SetDrawClipRect(int x1, int y1, int x2, int y2);
// Fills the draw target with the background colour (black). -1 before InitLibrary.
int ClearDrawTarget();
// The same as ClearDrawTarget.
int ClearScreen();
// Shows the back screen on the display.
int PresentBackScreen();
// PresentBackScreen that first rebuilds a lost display device.
int ShowFrame();
// Copies the target's rectangle (x1, y1)-(x2, y2) into a graph of exactly its size: 0 <= x1 < x2
// <= the target's width, 0 <= y1 < y2 <= its height, and the graph (x2 - x1) x (y2 - y1) pixels.
// Anything else (a rectangle given right to left or bottom to top, one reaching past the target,
// a graph of another size) gives -1 without a log line, and the graph stays as it was.
int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int graph);

// Changes screen size, colour bits (16 or 32) and refresh rate after InitLibrary (the screen
// starts at 640 x 480: full screen with 16-bit colour; a window with the desktop's colour bits,
// 32 on a 32-bit desktop, on the 3D device and also on the software renderer that draws where no
// 3D device can be made (KELMOR_NO_3D=1); a window on the software renderer chosen with
// SelectHardwareRendering(0) with 16); -1 keeps a
// value, force 1 rebuilds even when nothing changes. Before InitLibrary it does nothing (and
// returns 0). A change takes the display down and up again: every graph, light and font the
// program made is released (their handles give -1; the default font is made again), the draw
// settings are reset and FRONT_PAGE is the target: load them again and SetDrawTarget(BACK_PAGE).
// A side outside 1..16384, other colour bits or a refresh rate below 0 give -1 (the log says
// why) and change nothing; a mode the display refuses (full screen on the software renderer
// takes only the display's listed modes) gives -1 and the mode before comes back. 320 x 240
// that the display refuses is shown doubled on 640 x 480 (0).
int ChangeScreenMode(int width, int height, int bits, int force, int refresh);
// Any pointer may be null. 0.
int GetScreenSettings(int *width, int *height, int *bits);
int IsFullScreen();
// Before InitLibrary only (-1 after): 0 draws with the software renderer and does not even
// try the 3D device; any other flag selects the 3D device again.
int SelectHardwareRendering(int flag);
// 1 unless SelectHardwareRendering(0) was called: the setting, not what draws. Where no 3D
// device can be made (KELMOR_NO_3D=1 stands for such a machine) the software renderer draws
// and this stays 1.
int IsHardwareRenderingSelected();
// 1 (default): showing a frame waits for the vertical blank; 0: it does not. Set it before
// InitLibrary.
int SetVSyncWait(int flag);
int GetVSyncWait();
// 1: a 320 x 240 screen shown doubled on the 640 x 480 display.
int SetEmulation320(int flag);
// A function called after the display device was lost and rebuilt; null restores the
// default, which loads every graph from its file again.
int SetRestoreCallback(void (*callback)());

// Blend modes of SetBlendMode. A graph's see-through pixels (alpha 0, or the transparent colour
// with the transparent flag) stay out in every mode. The software renderer
// (SelectHardwareRendering(0)) draws every mode but BLENDMODE_INVERT, which draws nothing there.
enum {
    BLENDMODE_NONE = 0,    // plain copy
    BLENDMODE_ALPHA = 1,   // mixed by the parameter (and the graph's alpha)
    BLENDMODE_ADD = 2,     // added, scaled by the parameter
    BLENDMODE_SUB = 3,     // subtracted, scaled by the parameter
    BLENDMODE_MUL = 4,     // multiplied with the target
    BLENDMODE_INVERT = 9,  // multiplied with the target's inverted colour
};
// 5 to 8, 10 and 11 are modes the library sets for its own passes (SetBlendMode takes them):
// 5 adds as BLENDMODE_ADD, 6 copies as BLENDMODE_NONE, 7 blends with the factors the 3D device
// holds (the software renderer draws nothing in these three), 8 keeps the target as it is, 10
// mixes the graph's inverted colour by the parameter, 11 multiplies as BLENDMODE_MUL.

// Blend mode and parameter 0..255 (clamped) of the draws that follow. A number that is no mode
// (below 0 or above 11) gives -1 and the draws keep the mode they had.
int SetBlendMode(int mode, int parameter);
// Brightness 0..255 per channel multiplied into the draws that follow (255, 255, 255: none).
int SetBrightnessRGB(int r, int g, int b);
// 0 nearest, 1 bilinear, 2 anisotropic; another number gives -1 and the mode stays.
int SetTextureFilterMode(int mode);
int GetTextureFilterMode();
// A colour code of the screen's format for 0..255 channels; valid after InitLibrary.
uint32_t MakeScreenColour(int r, int g, int b);
// The channels of a colour code; any pointer may be null. 0.
int SplitScreenColour(uint32_t code, int *r, int *g, int *b);
// Resets blend, brightness and the other draw settings to their defaults.
int ResetDrawSettings();

// ---- graphs (images) -----------------------------------------------------------------------
//
// A graph is an image held by the library (handle). Files: BMP, PNG, JPEG, TGA (colour-mapped
// or true-colour, plain or run-length coded, 16, 24 or 32 bits, at most 8,192 a side, origin
// 0; a grey TGA is refused), DDS; a file
// "name_a.ext" beside "name.ext" is taken as its alpha. A file no image reader accepts is opened
// as a movie (see Movies). The transparent flag of the draws (1) makes the transparent colour's
// pixels (SetTransparentKey) and the image's alpha see-through.

// A graph of an image file (pass flag 1). -1 when it cannot be read (the log says why).
int OpenImageAsGraph(const char *fileName, int flag);
// Cuts an image file into `total` graphs of cellWidth x cellHeight, row by row, `columns` a
// row, into handles[0..total-1] (not null). 0 / -1. A total above columns x rows gives -1 and
// leaves handles as they were; a cell whose top-left lies outside the image makes the whole cut
// fail, and the handles it had filled are -1 again (the log says which).
int OpenImageAsDivGraphs(const char *fileName, int total, int columns, int rows, int cellWidth, int cellHeight,
                         int *handles, int flag);
// The loader under both: option has no effect, turn 1 mirrors the image, movieOption is handed
// to OpenMovie.
int LoadGraphFile(const char *fileName, int option, int turn, int movieOption);
int LoadDivGraphFile(const char *fileName, int total, int columns, int rows, int cellWidth, int cellHeight,
                     int *handles, int option, int turn);
// A graph of an image file held in memory (alphaImage may be null).
int MakeGraphFromMemory(const void *image, int size, const void *alphaImage, int alphaSize, int option, int turn);
// An empty graph of that size, 1..65536 a side (-1 and a log line for another size, or when the
// memory for its pixels cannot be had: 65536 x 65536 at 32 bits is 16 GB).
int CreateBlankGraph(int width, int height);
// A graph for a rectangle of another graph (sharing its pixels). A rectangle reaching past the
// parent's right or bottom edge is cut there; one whose top-left lies outside the parent, or
// of no size, gives -1 and a log line.
int CreateSubGraph(int x, int y, int width, int height, int parent);
// Fills a graph made while SetDrawableGraphMode(1) is on with a colour, 0..255 each. Another
// graph gives -1 on the 3D device and is left as it was. The software renderer fills any graph
// but one it holds as a palette image (a grey PNG, or a palette PNG or 8-bit BMP without alpha,
// loaded), whose pixels can only be its palette's colours: that gives -1 and is left as it was.
int FillGraphColour(int graph, int r, int g, int b, int a);
// Releases a graph (and the movie playing in it).
int DestroyGraph(int handle);
// Size of a graph; any pointer may be null.
int GetGraphSize(int handle, int *width, int *height);
// The same, and the screen's size for BACK_PAGE / FRONT_PAGE.
int GetGraphExtent(int handle, int *width, int *height);
int IsGraphHandleValid(int handle);

// Settings for the graphs made later.
// The colour whose pixels are see-through in graphs loaded later (default black).
int SetTransparentKey(int r, int g, int b);
// 1: new graphs can be draw targets (and FillGraphColour fills them). Such a graph has no alpha:
// an image loaded while it is on draws without its alpha channel or "_a" companion, and on the
// 3D device without its transparent colour.
int SetDrawableGraphMode(int flag);
int GetDrawableGraphMode();
// 1: CreateBlankGraph makes graphs with alpha.
int SetBlankGraphAlpha(int flag);
int GetBlankGraphAlpha();
// Colour bits of new graphs, 16 or 32; 0 follows the screen. Another number gives -1.
int SetGraphColourBits(int bits);
int GetGraphColourBits();

// Draws. `transparent` 1 leaves the see-through pixels out; `turn` 1 mirrors left to right.
// 0 also when nothing is visible; -1 for a bad handle. On the 3D device a stretch onto a
// rectangle of no width or height and a rotated draw of scale 0 give -1 too (the software
// renderer draws nothing there, 0); DrawGraphPartStretched from a source rectangle of no width
// or height gives -1 on both.
int DrawGraphAt(int x, int y, int graph, int transparent);
// Stretched to the rectangle (x1, y1)-(x2, y2).
int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent);
int DrawGraphMirrored(int x, int y, int graph, int transparent);
// Centred on (x, y), scaled, turned by `angle` radians clockwise.
int DrawGraphRotated(float x, float y, double scale, double angle, int graph, int transparent, int turn);
int DrawGraphRotatedAt(int x, int y, double scale, double angle, int graph, int transparent, int turn);
// The graph's rectangle (sx, sy, width, height) drawn at (x, y).
int DrawGraphPart(int x, int y, int sx, int sy, int width, int height, int graph, int transparent, int turn);
int DrawGraphPartStretched(int x1, int y1, int x2, int y2, int sx, int sy, int sw, int sh, int graph, int transparent);
// The graph on four free corners: top-left, top-right, bottom-right, bottom-left.
int DrawGraphCorners(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                     int transparent);
// A graph whose brightness steers a blend of later draws (-1: none); parameter and border
// range 0..255.
int SetBlendGraph(int graph, int parameter, int range);

// ---- fonts and text ------------------------------------------------------------------------

// Font type bits.
enum {
    FONTTYPE_NORMAL = 0,
    FONTTYPE_EDGE = 1,       // an edge of edgeColour around the glyphs
    FONTTYPE_ANTIALIAS = 2,  // smoothed (grey-level) glyphs
};

// A font handle. face: a font name (Shift-JIS; null or "" for the default face); -1 takes the
// default for size (16), thickness (6, 0..9; another is held to 0..9), fontType, charSet (1
// Shift-JIS) and edgeSize (1). Another negative size asks for that character height, the line
// then a little taller.
// Leave slot and checkId out. At most 40 fonts at a time, two of them the library's own (the
// default font and the screen log's): a program can make 38. -1 before InitLibrary, for a
// face that cannot be drawn (one of colour glyphs only, as emoji faces are; the log says so), and
// for a font taller than 1,024 pixels with its edges (size + 2 x edgeSize; the log says so).
int CreateFontToHandle(const char *face, int size, int thickness, int fontType, int charSet, int edgeSize, int italic,
                       int slot = -1, int checkId = -1);
int FreeFontHandle(int handle);
// Extra pixels between characters (any int; a text's length and places are held within the int
// range).
int SetFontCharGap(int gap, int handle);
// Face (a buffer of 256 bytes), size and thickness of a font; any pointer may be null. 0 / -1.
int QueryFontHandle(char *face, int *size, int *thickness, int handle);
int IsValidFontHandle(int value);

// Draws Shift-JIS text with its top-left at (x, y); colours are colour codes (MakeScreenColour),
// vertical 1 writes top to bottom. 0; -1 for a bad font. A null or empty text draws nothing (0).
// One line: a line feed, a tab or another control character draws nothing and takes no room
// (draw each line with its own call, a font size lower).
int DrawTextWithFont(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour, int vertical);
// printf-style text with the default font (cut at 2,047 bytes). -1 before InitLibrary.
int DrawFormattedText(int x, int y, uint32_t colour, const char *format, ...) __attribute__((format(printf, 4, 5)));
// Width in pixels of the first byteCount bytes (-1: all) of the text, or -1.
int MeasureTextWithFont(const char *text, int byteCount, int font, int vertical);
// A small scrolling text console drawn over every frame; printf-style.
int PrintScreenLog(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- sound and streams ---------------------------------------------------------------------
//
// Files: WAVE (PCM, ADPCM), MP3, Ogg Vorbis. A plain sound is decoded whole when it loads; a
// stream sound (SOUND_CREATE_STREAM) decodes while it plays, for music.

// Play types.
#define SOUND_PLAY_WAIT 0        // returns when the sound has ended
#define SOUND_PLAY_BACKGROUND 1  // returns at once
#define SOUND_PLAY_LOOP 3        // returns at once and repeats until stopped

// Creation types of SetSoundCreateType.
enum {
    SOUND_CREATE_PLAIN = 0,   // the default
    SOUND_CREATE_STREAM = 3,  // LoadSound makes stream sounds
};

// A sound handle of a file; bufferCount copies may play at once (more than 10 are cut to 10; 0
// makes a sound whose PlaySoundHandle gives -1; below 0 fails); shareHandle -1. At most 4,096
// sounds at a time, the sound tracks of open movies among them. Sounds and models share a type
// code: a sound handle can have the value of a model handle, and a model call takes a sound
// handle whose low 17 bits name a live model's slot as that model. Keep each handle with its kind.
int LoadSound(const char *path, int bufferCount, int shareHandle);
// The same from a file image in memory; bufferCount 0..10 and size 0 or more (anything else fails,
// with a log line).
int LoadSoundFromMemory(const void *image, int size, int bufferCount, int shareHandle);
// playType is one of the three above (any other gives -1 and a log line). fromTop 1 starts at the
// beginning, 0 goes on where it stopped (a sound that played to its end starts again).
int PlaySoundHandle(int handle, int playType, int fromTop);
int StopSoundHandle(int handle);
// 1 playing, 0 not, -1 bad handle.
int IsSoundHandlePlaying(int handle);
// Volume 0 (silent) .. 255 (full).
int SetSoundHandleVolume(int volume, int handle);
// Where the sound plays, in milliseconds from its start: a looping sound's place in its present
// pass; once it played to its end, 0 for a plain sound and its length for a stream sound.
int GetSoundHandlePlayTime(int handle);
int DeleteSoundHandle(int handle);
int DeleteAllSoundHandles();
// How LoadSound makes the sounds that follow: SOUND_CREATE_PLAIN or SOUND_CREATE_STREAM (1 and 2
// are taken and make plain sounds; any other value gives -1).
int SetSoundCreateType(int type);
int GetSoundCreateType();

// ---- movies --------------------------------------------------------------------------------
//
// The simple way: OpenImageAsGraph on an Ogg Theora file (.ogv) gives a graph that plays the
// movie (with its sound) from then on; each draw moves it on, DestroyGraph ends it. A movie
// handle of OpenMovie is drawn by no graph: AdvanceMovieFrame moves it on, once a frame.

// A movie handle; its picture size goes to width and height (either may be null). -1 when it
// cannot be opened (the log says why) and before InitLibrary. At most 100 movies at a time, the
// movies of graphs among them.
int OpenMovie(const char *path, int *width, int *height, int option);
int CloseMovieHandle(int handle);
int PlayMovie(int handle);
// keep 1: it still wants to play, and ResumeAllMovies starts it again.
int PauseMovie(int handle, int keep);
void PauseAllMovies();
void ResumeAllMovies();
// Called on the main thread by AdvanceMovieFrame (movie handle, value): an Ogg Theora movie's at
// every call while it plays, another movie's with each new picture. It may pause or close its
// own movie, or another.
int SetMovieFrameCallback(int handle, void (*callback)(int movie, int value), int value);
// Brings a playing movie's picture up to its time (its sound track's, or its clock's), ends it at
// its last picture once its sound has ended (or starts it again when it loops), and calls its
// frame callback. 0, -1 for a bad handle.
int AdvanceMovieFrame(int handle);

// ---- 3D models -----------------------------------------------------------------------------
//
// Files: the library's model file (.mv1), MQO, X, PMD. Models draw on the 3D device only
// (not on the software renderer); every call returns -1 there.

// A model handle of a file (tried as the library's model file, MQO, X, PMD in that order); -1
// with the reason in the log. A texture file that is missing or reads as no picture is logged by
// name (and why, when it is there) and drawn white; the model loads. Texture paths are read
// relative to the model's folder, then by their bare file name in the current folder only: a
// model whose textures name another machine's absolute paths draws white (see the guide).
int LoadModel(const char *path);
int DeleteModel(int modelHandle);
// The float setters refuse NaN and infinities (-1) and keep what they had.
int SetModelPosition(int model, float x, float y, float z);
int SetModelScale(int model, float x, float y, float z);
// Radians about x, y and z.
int SetModelRotation(int model, float x, float y, float z);
// Opacity, clamped to 0..1.
int SetModelAlphaRate(int model, float rate);
// 0 point, 1 linear, 2 anisotropic for the model's texture number `texture` (counted from 0 in the
// order the file names its textures); any other mode or texture number gives -1.
int SetModelTextureFilter(int model, int texture, int mode);
int RenderModel(int model);
// The model's bounding box as its file places it: computed once, when the first model of that
// file is made, in the file's own coordinates; later placements do not move it (maximum first;
// either pointer may be null). 0 / -1.
int ComputeModelExtents(int model, VEC3 *maximum, VEC3 *minimum);

// The camera of a draw target of that size (SetDrawTarget sets it): the eye in front of the
// target's centre, looking along +z, at the distance where a field of view of 60 degrees spans
// its height, so that at z = 0 one unit is one pixel. Its y grows upwards, unlike the 2D calls':
// the screen pixel (x, y) lies at (x, height - y, 0), and z grows into the screen.
int ResetTargetCamera(int width, int height);
// Draw 3D into the rectangle (x, y, width, height) of the target.
int SetDrawAreaViewport(int x, int y, int width, int height);
int SetWorldMatrix(const MAT44 *m);
int SetViewMatrix(const MAT44 *m);
int SetProjectionMatrix(const MAT44 *m);
// Field of view in radians (0 fails and keeps the projection as it was; NaN and the infinities
// give -1 and change nothing); near and far planes.
int SetPerspectiveFov(float fieldOfView);
int SetProjectionRange(float nearZ, float farZ);
// Lights: a directional light handle, pointing along `direction`. 4,096 lights at a time, one
// of them the library's default light: a program can make 4,095; the next gives -1 and a log
// line. EndLibrary releases them all; before InitLibrary and after EndLibrary there are none
// and CreateDirectionalLight gives -1.
int CreateDirectionalLight(const VEC3 *direction);
int DeleteLight(int handle);
int DeleteAllLights();
// 1 lights the models, 0 draws them unlit.
int EnableLighting(int flag);

// ---- input ---------------------------------------------------------------------------------

// Key codes of GetKeyState and GetAllKeyStates.
enum {
    KEY_INPUT_ESCAPE = 0x01,
    // clang-format off
    KEY_INPUT_1 = 0x02, KEY_INPUT_2 = 0x03, KEY_INPUT_3 = 0x04, KEY_INPUT_4 = 0x05, KEY_INPUT_5 = 0x06,
    KEY_INPUT_6 = 0x07, KEY_INPUT_7 = 0x08, KEY_INPUT_8 = 0x09, KEY_INPUT_9 = 0x0A, KEY_INPUT_0 = 0x0B,
    KEY_INPUT_MINUS = 0x0C, KEY_INPUT_EQUALS = 0x0D, KEY_INPUT_BACK = 0x0E, KEY_INPUT_TAB = 0x0F,
    KEY_INPUT_Q = 0x10, KEY_INPUT_W = 0x11, KEY_INPUT_E = 0x12, KEY_INPUT_R = 0x13, KEY_INPUT_T = 0x14,
    KEY_INPUT_Y = 0x15, KEY_INPUT_U = 0x16, KEY_INPUT_I = 0x17, KEY_INPUT_O = 0x18, KEY_INPUT_P = 0x19,
    KEY_INPUT_LBRACKET = 0x1A, KEY_INPUT_RBRACKET = 0x1B, KEY_INPUT_RETURN = 0x1C, KEY_INPUT_LCONTROL = 0x1D,
    KEY_INPUT_A = 0x1E, KEY_INPUT_S = 0x1F, KEY_INPUT_D = 0x20, KEY_INPUT_F = 0x21, KEY_INPUT_G = 0x22,
    KEY_INPUT_H = 0x23, KEY_INPUT_J = 0x24, KEY_INPUT_K = 0x25, KEY_INPUT_L = 0x26,
    KEY_INPUT_SEMICOLON = 0x27, KEY_INPUT_APOSTROPHE = 0x28, KEY_INPUT_GRAVE = 0x29,
    KEY_INPUT_LSHIFT = 0x2A, KEY_INPUT_BACKSLASH = 0x2B,
    KEY_INPUT_Z = 0x2C, KEY_INPUT_X = 0x2D, KEY_INPUT_C = 0x2E, KEY_INPUT_V = 0x2F, KEY_INPUT_B = 0x30,
    KEY_INPUT_N = 0x31, KEY_INPUT_M = 0x32, KEY_INPUT_COMMA = 0x33, KEY_INPUT_PERIOD = 0x34,
    KEY_INPUT_SLASH = 0x35, KEY_INPUT_RSHIFT = 0x36, KEY_INPUT_MULTIPLY = 0x37, KEY_INPUT_LALT = 0x38,
    KEY_INPUT_SPACE = 0x39, KEY_INPUT_CAPSLOCK = 0x3A,
    KEY_INPUT_F1 = 0x3B, KEY_INPUT_F2 = 0x3C, KEY_INPUT_F3 = 0x3D, KEY_INPUT_F4 = 0x3E, KEY_INPUT_F5 = 0x3F,
    KEY_INPUT_F6 = 0x40, KEY_INPUT_F7 = 0x41, KEY_INPUT_F8 = 0x42, KEY_INPUT_F9 = 0x43, KEY_INPUT_F10 = 0x44,
    KEY_INPUT_NUMLOCK = 0x45, KEY_INPUT_SCROLL = 0x46,
    KEY_INPUT_NUMPAD7 = 0x47, KEY_INPUT_NUMPAD8 = 0x48, KEY_INPUT_NUMPAD9 = 0x49, KEY_INPUT_SUBTRACT = 0x4A,
    KEY_INPUT_NUMPAD4 = 0x4B, KEY_INPUT_NUMPAD5 = 0x4C, KEY_INPUT_NUMPAD6 = 0x4D, KEY_INPUT_ADD = 0x4E,
    KEY_INPUT_NUMPAD1 = 0x4F, KEY_INPUT_NUMPAD2 = 0x50, KEY_INPUT_NUMPAD3 = 0x51, KEY_INPUT_NUMPAD0 = 0x52,
    KEY_INPUT_DECIMAL = 0x53, KEY_INPUT_F11 = 0x57, KEY_INPUT_F12 = 0x58,
    KEY_INPUT_NUMPADENTER = 0x9C, KEY_INPUT_RCONTROL = 0x9D, KEY_INPUT_DIVIDE = 0xB5, KEY_INPUT_RALT = 0xB8,
    KEY_INPUT_HOME = 0xC7, KEY_INPUT_UP = 0xC8, KEY_INPUT_PGUP = 0xC9, KEY_INPUT_LEFT = 0xCB,
    KEY_INPUT_RIGHT = 0xCD, KEY_INPUT_END = 0xCF, KEY_INPUT_DOWN = 0xD0, KEY_INPUT_PGDN = 0xD1,
    KEY_INPUT_INSERT = 0xD2, KEY_INPUT_DELETE = 0xD3,
    // clang-format on
};

// 1 while the key is down, else 0.
int GetKeyState(int keyCode);
// 256 bytes, 1 or 0 for each key code. 0; -1 for a null pointer.
int GetAllKeyStates(char *states);

// Bits of GetPadInputBits: the pad's directions (stick or hat), then its buttons.
enum {
    PAD_INPUT_DOWN = 0x0001,
    PAD_INPUT_LEFT = 0x0002,
    PAD_INPUT_RIGHT = 0x0004,
    PAD_INPUT_UP = 0x0008,
    PAD_INPUT_BUTTON1 = 0x0010,  // button n is bit 3 + n
};
// Added to the pad number: also reads the keyboard through the pad's key layout (pad 1's:
// arrows and numeric keypad for the directions, Z X C A S D Q W for buttons 1-8, Escape 9,
// Space 10).
#define PAD_KEYBOARD_LAYOUT 0x1000

// The bits of a pad: its number from 1, optionally plus PAD_KEYBOARD_LAYOUT.
int GetPadInputBits(int padAndFlags);
// Pads attached at start-up.
int GetJoypadCount();
// Vibration of a pad (from 1): power 0..10,000, time in ms (-1: until stopped).
int StartJoypadVibration(int pad, int power, int timeMs);
int StopJoypadVibration(int pad);

// ---- files and archives --------------------------------------------------------------------
//
// Every file the library loads (and the calls below) is looked for in a KLA archive named after a
// leading folder of its path (DATA\A.PNG in DATA.KLA beside DATA), shortest first; a path none of
// whose folders has an archive is a plain file. A file missing from the archive that serves its
// folder is not found, even when the plain folder holds it. Paths take "\" or "/"; names match
// case-insensitively. At most 512 files are open at once, counting those the library keeps open
// itself (a stream sound's, a movie's); EndLibrary closes those a program left open.
// A file handle names one of those 512 slots and carries no check count; each open takes the
// lowest free slot. So a closed file's handle can name a file opened later (the next one, when
// no lower slot is free) and reads, seeks and closes that file; EndLibrary closes every file,
// and the next InitLibrary's files are handed the same handles again. Drop a handle once its
// file is closed.

// A file handle, or 0 when the file cannot be opened (without a log line) or 512 are open
// (with one). useCache 1 (a plain file) reads ahead into a cache of 128 KB on a thread of its
// own; reserved: 0. async 1: ReadDataFile starts the read and gives its count at once, and the
// bytes are in the buffer once IsDataFileIdle gives 1: keep the buffer until then
// (CloseDataFile and the next read wait for the read).
uintptr_t OpenDataFile(const char *path, int useCache, int reserved, int async);
// 1 when no read of the file is running (always 1 for a file opened with async 0), 0 while one
// is, -1 for a bad handle.
int IsDataFileIdle(uintptr_t file);
int CloseDataFile(uintptr_t file);
// Position in bytes, or -1.
int TellDataFile(uintptr_t file);
// origin 0 from the start, 1 from the current position, 2 from the end (another origin gives
// -1 and a log line, and the position stays). 0 / -1. A plain file
// refuses a position before its start (-1, the position stays) and takes one past its end
// (reads there give 0 elements); a file read from an archive holds the position within its
// size (0).
int SeekDataFile(uintptr_t file, int offset, int origin);
// Whole elements read.
int ReadDataFile(void *buffer, size_t elemSize, size_t count, uintptr_t file);
// -1 once a read was made at the end (the read that reaches the end leaves it 0), else 0; a seek
// clears it.
int EofDataFile(uintptr_t file);
// 1: plain files only, archives are not looked for (takes effect at InitLibrary).
void SetUsePlainFiles(int flag);

// ---- log -----------------------------------------------------------------------------------
//
// "Log.txt" in the folder that is current at InitLibrary, Shift-JIS with CR LF line ends,
// recreated by every start. The same lines go to standard error (in the terminal's character
// set) when the environment holds KELMOR_DEBUG_OUTPUT=1.

// Writes text as it is (end it with "\n"; a text without one is continued by the next); nothing
// is written before the first InitLibrary has set the log's folder. After EndLibrary lines still
// go to that folder's "Log.txt", after the end's list of memory still held.
// Always -1, so that a failing call can return it.
int WriteLog(const char *text);
// printf-style, cut to fit 1,024 bytes with the "\n" it adds. Always -1.
int WriteLogFmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Indents the lines that follow one tab more / less. 0.
int RaiseLogIndent();
int LowerLogIndent();

// ---- maths ---------------------------------------------------------------------------------
//
// The output may be one of the inputs. Angles are radians. 0 on success; -1 for a null pointer
// (DotVectors gives -1 too).

int MakeIdentityMatrix(MAT44 *out);
// a x b: a applied first.
int MakeProductMatrix(MAT44 *out, const MAT44 *a, const MAT44 *b);
int MakeTransposedMatrix(MAT44 *out, const MAT44 *in);
// -1 (out untouched) when the determinant lies within 1e-7 of 0.
int MakeInverseMatrix(MAT44 *out, const MAT44 *in);
int MakeScaleMatrix(MAT44 *out, float sx, float sy, float sz);
int MakeTranslateMatrix(MAT44 *out, float x, float y, float z);
int MakeRotXMatrix(MAT44 *out, float angle);
int MakeRotYMatrix(MAT44 *out, float angle);
int MakeRotZMatrix(MAT44 *out, float angle);
// The rotation of the first letter is applied first.
int MakeRotMatrixXYZ(MAT44 *out, float x, float y, float z);
int MakeRotMatrixXZY(MAT44 *out, float x, float y, float z);
int MakeRotMatrixYXZ(MAT44 *out, float x, float y, float z);
int MakeRotMatrixYZX(MAT44 *out, float x, float y, float z);
int MakeRotMatrixZXY(MAT44 *out, float x, float y, float z);
int MakeRotMatrixZYX(MAT44 *out, float x, float y, float z);
// The angles of a rotation matrix for that order; any output may be null. -1 at gimbal lock
// (the first angle is then 0, the middle one +-pi/2).
int MatrixToEulerXYZ(const MAT44 *in, float *x, float *y, float *z);
int MatrixToEulerXZY(const MAT44 *in, float *x, float *y, float *z);
int MatrixToEulerYXZ(const MAT44 *in, float *x, float *y, float *z);
int MatrixToEulerYZX(const MAT44 *in, float *x, float *y, float *z);
int MatrixToEulerZXY(const MAT44 *in, float *x, float *y, float *z);
int MatrixToEulerZYX(const MAT44 *in, float *x, float *y, float *z);
// aspect = height / width; a negative aspect takes the screen's. -1 for far == near or a field
// of view whose half has no sine.
int MakePerspectiveMatrix(MAT44 *out, float fieldOfView, float nearZ, float farZ, float aspect);
int MakeOrthographicMatrix(MAT44 *out, float height, float nearZ, float farZ, float aspect);
int MakeViewportMatrix(MAT44 *out, float x, float y, float width, float height);
int MakeLookAtMatrix(MAT44 *out, const VEC3 *eye, const VEC3 *target, const VEC3 *up);

// in x m, with the translation.
int TransformVector(VEC3 *out, const VEC3 *in, const MAT44 *m);
// Unit length; the zero vector stays zero.
int NormalizeVector(VEC3 *out, const VEC3 *in);
int AddVector(VEC3 *out, const VEC3 *a, const VEC3 *b);
int SubtractVector(VEC3 *out, const VEC3 *a, const VEC3 *b);
int CrossVectors(VEC3 *out, const VEC3 *a, const VEC3 *b);
float DotVectors(const VEC3 *a, const VEC3 *b);

// ---- time ----------------------------------------------------------------------------------

// Milliseconds from a fixed start (never negative; wraps after about 24.8 days). Frame timing
// takes differences of two reads.
int GetMillisecondCount();
// Microseconds from a fixed start; useTimeStampCounter 1 prefers the processor's counter.
uint64_t GetMicrosecondCount(int useTimeStampCounter);
// The local date and time. 0.
int GetLocalDateTime(DATEREC *out);

#endif  // __cplusplus
