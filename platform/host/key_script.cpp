/*
 * Replays a scripted list of key presses and frame-save requests against the keyboard reads and
 * presents. Parse turns text lines into ScriptEvent records. EnsureLoaded does this once, lazily,
 * from the environment, and PlatformKeyScriptLoad does it from given text. Each keyboard read
 * calls PlatformKeyScriptStep, which advances the frame count, applies the key events that are due
 * through PlatformInputSetKey, and queues saves. Each present calls PlatformKeyScriptTakeSave,
 * which hands out at most one due save's file name and counts down the rest. All state lives in
 * one static KeyScript guarded by its mutex.
 */
#include "platform/host/key_script.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/dinput/devices.h"

namespace {

struct ScriptEvent {
    int frame;
    int kind;  // 0 up, 1 down, 2 save
    // Up and down keys are kept only in 0..255; for a save, a missing or negative count becomes 0.
    int key;   // for a save: the presents to let pass first
};

// A frame to save: the read it follows, the presents to let pass after it and those still to.
struct PendingSave {
    int frame;
    // The after count stays fixed and goes into the file name, while presents counts down to 0 at
    // each present.
    int after;
    int presents;
};

struct KeyScript {
    std::mutex mu;
    bool loaded = false;
    std::vector<ScriptEvent> events;
    // next indexes the first event not yet applied, and frame counts the reads since the script
    // was loaded.
    size_t next = 0;
    int frame = 0;
    std::vector<PendingSave> saves;
    std::string frameDir;
};

KeyScript &S() {
    static KeyScript s;
    return s;
}

// Parse clears all replay state first, so a reload restarts the count; for example "12 save 3"
// becomes {12, 2, 3}, and "5 down 300" is reported with its 1-based line number and dropped.
void Parse(KeyScript &s, std::istream &in) {
    s.events.clear();
    s.next = 0;
    s.frame = 0;
    s.saves.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        int frame;
        std::string what;
        // Blank lines and comment-only lines have no leading frame number and are skipped without
        // a message.
        if (!(words >> frame)) continue;
        ScriptEvent e{frame, -1, 0};
        words >> what;
        if (what == "save") {
            e.kind = 2;
            if (!(words >> e.key) || e.key < 0) e.key = 0;
        } else if ((what == "down" || what == "up") && (words >> e.key) && e.key >= 0 && e.key < 256)
            e.kind = what == "down" ? 1 : 0;
        if (e.kind < 0) {
            std::fprintf(stderr, "key script line %d is not an event: %s\n", number, line.c_str());
            continue;
        }
        // Events stay in file order within a frame; frames must not go back.
        if (!s.events.empty() && frame < s.events.back().frame) {
            std::fprintf(stderr, "key script line %d goes back in frames\n", number);
            continue;
        }
        s.events.push_back(e);
    }
}

// loaded is set before anything can fail, so a missing or unopenable script is not tried again on
// later reads.
void EnsureLoaded(KeyScript &s) {
    if (s.loaded) return;
    s.loaded = true;
    const char *dir = std::getenv("KELMOR_FRAME_DIR");
    s.frameDir = dir && *dir ? dir : ".";
    const char *path = std::getenv("KELMOR_KEY_SCRIPT");
    if (!path || !*path) return;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "key script %s does not open\n", path);
        return;
    }
    Parse(s, in);
}

}  // namespace

void PlatformKeyScriptStep() {
    KeyScript &s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    EnsureLoaded(s);
    // With no events the frame count stays at 0, so PlatformKeyScriptFrame reports 0.
    if (s.events.empty()) return;
    ++s.frame;
    // Every event at or below the current frame applies, in file order; with events at frames 3, 3
    // and 5, the third read applies both frame-3 events, and an event at frame 0 applies on the
    // first read.
    while (s.next < s.events.size() && s.events[s.next].frame <= s.frame) {
        const ScriptEvent &e = s.events[s.next++];
        // The save records the read it happened at, not its scripted frame, and both counts start
        // at the script's value.
        if (e.kind == 2) s.saves.push_back({s.frame, e.key, e.key});
        else PlatformInputSetKey(e.key, e.kind == 1);
    }
}

int PlatformKeyScriptFrame() {
    KeyScript &s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.frame;
}

// With "7 save 2", the entry {7, 2, 2} drops to 1 and then 0 over two presents, and the third
// present returns "/frame00007+2.png".
bool PlatformKeyScriptTakeSave(std::string *path) {
    KeyScript &s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    // This present is the one of the first save that has no presents left to wait; the others
    // wait one fewer.
    bool taken = false;
    for (size_t i = 0; i < s.saves.size();) {
        PendingSave &p = s.saves[i];
        if (p.presents == 0 && !taken) {
            char name[48];
            if (p.after > 0) std::snprintf(name, sizeof name, "/frame%05d+%d.png", p.frame, p.after);
            else std::snprintf(name, sizeof name, "/frame%05d.png", p.frame);
            // With a null path the save is still consumed.
            if (path) *path = s.frameDir + name;
            // No increment here, because erase shifts the next entry into index i.
            s.saves.erase(s.saves.begin() + (long)i);
            taken = true;
            continue;
        }
        if (p.presents > 0) p.presents--;
        ++i;
    }
    return taken;
}

// Marking loaded keeps the environment script from ever being read afterwards; a null text leaves
// no events, so Step stops counting.
void PlatformKeyScriptLoad(const char *text) {
    KeyScript &s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    s.loaded = true;
    if (s.frameDir.empty()) s.frameDir = ".";
    std::istringstream in(text ? text : "");
    Parse(s, in);
}
