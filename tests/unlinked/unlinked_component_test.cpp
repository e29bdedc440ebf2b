// A program linked by hand against the library's archive, without the components' link options
// (-Wl,--undefined=kelmor_*_link): each component's first call says in the log which one is
// missing, once, instead of failing without a word.
#include "base/library_fixture.h"
#include "fixtures/sound_fixtures.h"
#include "library/graphics/graph.h"
#include "library/model/model.h"
#include "library/sound/sound.h"

#include <fstream>

namespace {

class UnlinkedComponents : public LibraryRun {};

int Count(const std::string &text, const std::string &line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST_F(UnlinkedComponents, FirstCallsLogTheMissingComponentOnce) {
    std::vector<uint8_t> wave = fixtures::PcmWave(fixtures::Tone(4410, 1, 44100), 1, 44100);
    std::ofstream("effect.wav", std::ios::binary).write((const char *)wave.data(), (std::streamsize)wave.size());
    // No image reader takes it: it would be opened as a movie.
    std::ofstream("clip.avi", std::ios::binary) << "RIFF....AVI LIST";
    std::ofstream("hero.mv1", std::ios::binary) << "MV11";

    ChangeWindowMode(1);
    ASSERT_EQ(InitLibrary(), 0);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(LoadSound("effect.wav", 1, -1), -1);
        EXPECT_EQ(LoadGraphFile("clip.avi", 0, 0, 0), -1);
        EXPECT_EQ(LoadModel("hero.mv1"), -1);
    }
    EXPECT_EQ(EndLibrary(), 0);

    const std::string log = LogBytes();
    for (const char *line : {
             "サウンド機能がリンクされていません：-Wl,--undefined=kelmor_sound_link を付けてリンクしてください\r\n",
             "ムービー機能がリンクされていません：-Wl,--undefined=kelmor_movie_link を付けてリンクしてください\r\n",
             "３Ｄモデル機能がリンクされていません：-Wl,--undefined=kelmor_model_link を付けてリンクしてください\r\n",
         })
        EXPECT_EQ(Count(log, line), 1) << line;
}

}  // namespace
