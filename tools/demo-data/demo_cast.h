// The cast roll's lines, top to bottom: headings and the names under them. The people are named as
// the talks name them (the hero as the status page does), and the roll lists only those the player
// meets. Shared with the tests, which hold the talks and the picture to it.
#pragma once

struct CastLine {
    const char *text;
    bool heading;
};

// clang-format off
inline constexpr CastLine kCast[] = {
    {"ブリスガル", true},       {"", false},
    {"しゅじんこう", true},     {"ヴェダズ", false},
    {"あいぼう", true},         {"シエル", false},
    {"むらの　ひとびと", true}, {"どうぐや　ゴロウ", false}, {"ろうじん", false}, {"こども", false},
    {"いきもの", true},         {"キノコ", false}, {"コウモリ", false}, {"いしころ", false}, {"ツルクサ", false},
    {"おにび", false},
    {"ほらあなの　ぬし", true}, {"ガルド", false},
    {"", false},
    {"つくった　ひと", true},   {"ブリスガル", false}, {"プロジェクト", false},
    {"", false},
    {"あそんで　くれて", true}, {"ありがとう", true},
};
// clang-format on

// The lines' spacing in the picture: a heading's line and a name's.
constexpr int kCastHeadingStep = 60, kCastNameStep = 46;
