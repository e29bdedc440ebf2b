// The components' link records, and the line that tells a program which one it lacks.
#include "library/base/component_links.h"

#include "library/base/log.h"

SOUNDLINK g_soundLink;
MOVIELINK g_movieLink;
MODELLINK g_modelLink;

namespace {

struct UNLINKEDLINE {
    const char *line;
    int reported;
};

UNLINKEDLINE g_unlinked[] = {
    {"サウンド機能がリンクされていません：-Wl,--undefined=kelmor_sound_link を付けてリンクしてください\n", 0},
    {"ムービー機能がリンクされていません：-Wl,--undefined=kelmor_movie_link を付けてリンクしてください\n", 0},
    {"３Ｄモデル機能がリンクされていません：-Wl,--undefined=kelmor_model_link を付けてリンクしてください\n", 0},
};

}  // namespace

int CheckComponentLinked(COMPONENT component) {
    bool linked = component == COMPONENT_SOUND   ? g_soundLink.start != nullptr
                  : component == COMPONENT_MOVIE ? g_movieLink.start != nullptr
                                                 : g_modelLink.end != nullptr;
    if (linked) return 1;
    UNLINKEDLINE &u = g_unlinked[component];
    // Before the log has started the line would be lost: the next call writes it.
    if (!u.reported && GetLogStartDirectory()[0] != '\0') {
        WriteLog(u.line);
        u.reported = 1;
    }
    return 0;
}
