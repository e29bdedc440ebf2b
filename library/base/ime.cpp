// The input method's messages to the main window.
#include "library/base/ime.h"

#include "library/base/library.h"
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/pump.h"
#include "library/base/sjis.h"
#include "library/base/timer.h"
#include "library/base/window.h"
#include "platform/kernel32/kernel32.h"

#include <cstdio>
#include <cstring>

IMESTATE g_ime;

namespace {

// The lead-byte rule of the double-byte kind (kind 2: any byte with its top bit set).
bool LeadByte(unsigned char c) {
    if (g_window.doubleByteKind == 2) return c >= 0x80;
    return IsShiftJisLeadByte(c);
}

// Counts the characters in the first bytePos bytes and stops at the terminator. A lead byte with a
// non-zero byte after it counts once for two. A pair that straddles bytePos still counts: bytes
// 2+2+1 with bytePos 3 give 2.
int CharIndex(const char *text, int bytePos) {
    int chars = 0;
    for (int i = 0; i < bytePos && text[i];) {
        i += (LeadByte(static_cast<unsigned char>(text[i])) && text[i + 1]) ? 2 : 1;
        ++chars;
    }
    return chars;
}

// At most size - 1 bytes are asked for, which leaves room for the terminator; a negative result
// (an error) or zero leaves an empty string.
void ReadString(HIMC imc, DWORD index, char *out, size_t size) {
    LONG n = ImmGetCompositionStringA(imc, index, out, static_cast<DWORD>(size - 1));
    out[n > 0 ? (n < static_cast<LONG>(size) ? n : static_cast<LONG>(size) - 1) : 0] = 0;
}

// Only the parts flagged in lParam are refreshed; the rest keep their last values. The composition
// is read before the cursor, whose byte offset is converted with that text, so the cursor matches
// the text read in the same message.
void ReadComposition(HWND hwnd, LPARAM flags) {
    HIMC imc = ImmGetContext(hwnd);
    if (!imc) return;
    if (flags & GCS_COMPSTR) ReadString(imc, GCS_COMPSTR, g_ime.composition, sizeof g_ime.composition);
    if (flags & GCS_RESULTSTR) ReadString(imc, GCS_RESULTSTR, g_ime.result, sizeof g_ime.result);
    if (flags & GCS_CURSORPOS) {
        LONG pos = ImmGetCompositionStringA(imc, GCS_CURSORPOS, nullptr, 0);
        g_ime.cursorChar = pos > 0 ? CharIndex(g_ime.composition, pos) : 0;
    }
    if (flags & GCS_COMPCLAUSE) {
        LONG n = ImmGetCompositionStringA(imc, GCS_COMPCLAUSE, g_ime.clauses, sizeof g_ime.clauses);
        g_ime.clauseBytes = n > 0 ? static_cast<int>(n) : 0;
    }
    ImmReleaseContext(hwnd, imc);
}

// Leaves the pointer null and the size zero, so a second call frees nothing.
void FreeCandidates() {
    if (g_ime.candidates) FreeMemBlock(g_ime.candidates);
    g_ime.candidates = nullptr;
    g_ime.candidateBytes = 0;
}

// The first call asks for the size only. A zero size is logged, and the list held before stays.
// Otherwise the old block is freed before the new one is taken. A failed fetch is logged, but the
// block and its size are kept.
void ReadCandidates(HWND hwnd) {
    HIMC imc = ImmGetContext(hwnd);
    DWORD size = ImmGetCandidateListA(imc, 0, nullptr, 0);
    char line[128];
    if (size == 0) {
        std::snprintf(line, sizeof line, "漢字変換候補のデータサイズが０でした  DefHWND:%x IMC:%x\n",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(ImmGetDefaultIMEWnd(hwnd))),
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(imc)));
        WriteLog(line);
    } else {
        FreeCandidates();
        g_ime.candidates = static_cast<CANDIDATELIST *>(AllocMemBlock(size, __FILE__, __LINE__));
        if (!g_ime.candidates) {
            // The program goes on without the list, as with an empty one.
            WriteLogFmt("漢字変換候補を保存するメモリの確保に失敗しました( 確保しようとしたサイズ %d バイト )",
                        static_cast<int>(size));
        } else {
            g_ime.candidateBytes = size;
            if (ImmGetCandidateListA(imc, 0, g_ime.candidates, size) == 0) {
                std::snprintf(line, sizeof line, "漢字変換候補の取得に失敗しました  BufSize:%d\n",
                              static_cast<int>(size));
                WriteLog(line);
            }
        }
    }
    if (imc) ImmReleaseContext(hwnd, imc);
}

// The flag stops a second IMN_SETOPENSTATUS, delivered by the pumping below, from running this
// again. Messages are pumped until 2000 units of GetMicrosecondCount pass or the pump returns
// non-zero, and only then is the open status read.
void SetOpenStatus(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (g_ime.settingOpenStatus) return;
    g_ime.settingOpenStatus = 1;
    DefWindowProcA(hwnd, WM_IME_NOTIFY, wParam, lParam);
    ULONGLONG start = GetMicrosecondCount(1);
    while (GetMicrosecondCount(1) - start < 2000)
        if (PumpWindowMessages() != 0) break;
    HIMC imc = ImmGetContext(hwnd);
    g_ime.openStatus = ImmGetOpenStatus(imc) ? 1 : 0;
    if (imc) ImmReleaseContext(hwnd, imc);
    g_ime.settingOpenStatus = 0;
}

}  // namespace

// The candidate block is freed before the memset, which would otherwise drop its only pointer.
void ClearImeState() {
    FreeCandidates();
    std::memset(&g_ime, 0, sizeof g_ime);
}

// Each message it knows returns true, with result 0 unless the default procedure gave one; an
// unknown IMN code still goes to the default procedure and counts as handled.
bool HandleImeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
    *result = 0;
    switch (message) {
    case WM_IME_STARTCOMPOSITION: g_ime.composing = 1; return true;
    case WM_IME_ENDCOMPOSITION:
        // The result string is left as it was, so the committed text can still be read after
        // composition ends.
        g_ime.composing = 0;
        g_ime.composition[0] = 0;
        g_ime.cursorChar = 0;
        g_ime.clauseBytes = 0;
        return true;
    case WM_IME_COMPOSITION: ReadComposition(hwnd, lParam); return true;
    case WM_IME_SETCONTEXT:
        // The input method draws none of its own windows.
        *result = DefWindowProcA(hwnd, message, wParam, 0);
        return true;
    case WM_IME_NOTIFY:
        switch (wParam) {
        case IMN_OPENCANDIDATE:
        case IMN_CHANGECANDIDATE:
        case IMN_SETCANDIDATEPOS: ReadCandidates(hwnd); return true;
        case IMN_CLOSECANDIDATE: FreeCandidates(); return true;
        case IMN_SETOPENSTATUS: SetOpenStatus(hwnd, wParam, lParam); return true;
        default: *result = DefWindowProcA(hwnd, message, wParam, lParam); return true;
        }
    default: return false;
    }
}
