// The system report: library banner, platform, processor features and speed.
#include "library/base/system_info.h"

#include "library/base/clock_state.h"
#include "library/base/log.h"
#include "library/base/timer.h"
#include "platform/kernel32/kernel32.h"

#include <cstdio>
#include <cstring>

// The one record LogSystemInfo fills and IsMmxAvailable and EndSystemTimePeriod read.
SYSTEMINFO g_systemInfo;

namespace {

// A platform name fragment paired with the numeric code stored in osCode.
struct OsRow {
    const char *text;
    int code;
};

// The platform's name and code from its version report.
OsRow OsName(const OSVERSIONINFOA &v, char *text, size_t size) {
    OsRow row{"", 0};
    // The first character of the service-pack text separates two releases that share a version
    // number.
    char sp = v.szCSDVersion[0];
    switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s: row = {"3.1", 0}; break;
    case VER_PLATFORM_WIN32_WINDOWS:
        if (v.dwMinorVersion == 0) row = {sp == 'C' ? "95OSR2" : "95", 1};
        else if (v.dwMinorVersion == 10) row = {sp == 'A' ? "98SE" : "98", 2};
        else if (v.dwMinorVersion == 90) row = {"Me", 3};
        break;
    case VER_PLATFORM_WIN32_NT:
        if (v.dwMajorVersion == 3) row = {"NT 3.51", 0x104};
        else if (v.dwMajorVersion == 4) row = {"4.0", 0x105};
        else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) row = {"2000", 0x106};
        else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) row = {"XP", 0x107};
        else if (v.dwMajorVersion == 6 && v.dwMinorVersion == 0) row = {"Vista", 0x108};
        else if (v.dwMajorVersion == 6 && v.dwMinorVersion == 1) row = {"7", 0x109};
        break;
    default: break;
    }
    // An unrecognised platform leaves the fragment empty, so the text is just "Windows".
    std::snprintf(text, size, "Windows%s", row.text);
    return row;
}

// Stores the register's bytes low byte first, the order in which the processor's identification
// text is packed.
void CopyRegister(char *out, DWORD value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// cpuLevel goes 0 without identification, 1 with it, then 3, 4 and 5 as EDX bits 23, 25 and 26
// (MMX, SSE, SSE2) are found, each only on top of the one before.
void ProbeProcessor(SYSTEMINFO &info) {
    if (!PlatformHasCpuid()) {
        info.cpuLevel = 0;
        return;
    }
    info.cpuLevel = 1;
    CPUID_RESULT r;
    PlatformCpuid(0, &r);
    // The vendor text sits in EBX, EDX, ECX in that order: twelve bytes plus the NUL.
    CopyRegister(info.vendor, r.ebx);
    CopyRegister(info.vendor + 4, r.edx);
    CopyRegister(info.vendor + 8, r.ecx);
    info.vendor[12] = 0;
    PlatformCpuid(1, &r);
    DWORD features = r.edx;
    // Bit 4 of leaf 1 EDX marks the time-stamp counter.
    info.timeStampCounter = (features >> 4) & 1;
    PlatformCpuid(0x80000000u, &r);
    // Brand leaves exist only when the highest extended leaf reaches 0x80000004; otherwise brand
    // stays zeroed and is not logged.
    if (r.eax >= 0x80000004u) {
        for (DWORD leaf = 0; leaf < 3; ++leaf) {
            CPUID_RESULT b;
            PlatformCpuid(0x80000002u + leaf, &b);
            CopyRegister(info.brand + leaf * 16, b.eax);
            CopyRegister(info.brand + leaf * 16 + 4, b.ebx);
            CopyRegister(info.brand + leaf * 16 + 8, b.ecx);
            CopyRegister(info.brand + leaf * 16 + 12, b.edx);
        }
        info.brand[48] = 0;
    }
    if (features & (1u << 23)) {
        info.cpuLevel = 3;
        if (features & (1u << 25)) {
            info.cpuLevel = 4;
            if (features & (1u << 26)) info.cpuLevel = 5;
        }
    }
}

}  // namespace

int LogSystemInfo() {
    SYSTEMINFO &info = g_systemInfo;
    int period = info.timePeriod;
    // timePeriod survives the clearing, so a second report neither begins another period nor loses
    // the one EndSystemTimePeriod must end.
    std::memset(&info, 0, sizeof info);
    info.timePeriod = period;

    WriteLog("システムの情報を出力します\n");
    RaiseLogIndent();
    WriteLogFmt("Ｋｅｌｍｏｒ Ver%s", "3.01");

    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    char osText[64];
    OsRow row = OsName(version, osText, sizeof osText);
    info.osCode = row.code;
    WriteLog("ＯＳ  ");
    WriteLogFmt("%s ( Build %d %s )", osText, static_cast<int>(version.dwBuildNumber), version.szCSDVersion);

    TIMECAPS caps;
    // The finest timer period is begun once, and recorded only when both calls succeed.
    if (!info.timePeriod && timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR &&
        timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR)
        info.timePeriod = static_cast<int>(caps.wPeriodMin);

    ProbeProcessor(info);

    if (info.timeStampCounter) {
        // The counter is read around a sleep of 100 ms of the millisecond timer, and the ticks
        // are taken over the time that really passed (a loaded machine wakes the sleep late).
        LARGE_INTEGER frequency, before, after;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&before);
        ULONGLONG first = PlatformReadTimeStamp();
        int start = GetMillisecondCount();
        // Sleep may wake early, so the loop sleeps again for what remains until 100 ms have
        // passed.
        for (DWORD spent; (spent = ElapsedMs(start, GetMillisecondCount())) < 100;) Sleep(100 - spent);
        ULONGLONG ticks = PlatformReadTimeStamp() - first;
        QueryPerformanceCounter(&after);
        const LONGLONG passed = after.QuadPart - before.QuadPart;
        // ticks becomes the count for exactly 100 ms: a 3 GHz processor measured over 110 ms gives
        // 330 000 000 raw ticks, and 330 000 000 / (0.11 × 10) is 300 000 000.
        if (passed > 0 && frequency.QuadPart > 0)
            ticks = static_cast<ULONGLONG>(static_cast<unsigned __int128>(ticks) *
                                           static_cast<ULONGLONG>(frequency.QuadPart) /
                                           (static_cast<unsigned __int128>(passed) * 10u));
        // Truncated to whole MHz: 300 000 000 / 100 000 = 3000, logged as 3.00 GHz, while
        // counterRate becomes 3 000 000 000 ticks per second.
        double mhz = static_cast<double>(static_cast<long long>(static_cast<double>(ticks) / 100000.0));
        info.counterRate = ticks * 10;
        SetTimeStampCounterSource(1, info.counterRate);
        WriteLogFmt("ＣＰＵ動作速度：大体%.2fGHz", mhz / 1000.0);
    }

    switch (info.cpuLevel) {
    case 0: WriteLog("ＣＰＵＩＤ命令は使えません\n"); break;
    case 1: WriteLog("ＭＭＸは使えません\n"); break;
    default:
        WriteLog("ＭＭＸ命令を使用します\n");
        info.mmx = 1;
        if (info.cpuLevel >= 4) {
            WriteLog("ＳＳＥ命令が使用可能です\n");
            info.sse = 1;
        }
        if (info.cpuLevel >= 5) {
            WriteLog("ＳＳＥ２命令が使用可能です\n");
            info.sse2 = 1;
        }
        break;
    }

    // The vendor is logged in 4-byte pieces through a NUL-terminated buffer.
    if (info.cpuLevel >= 1) {
        WriteLog("ＣＰＵベンダ：");
        char piece[5] = {0};
        for (int i = 0; i < 3; ++i) {
            std::memcpy(piece, info.vendor + 4 * i, 4);
            WriteLog(piece);
        }
        WriteLog("\n");
        if (info.brand[0]) WriteLogFmt("ＣＰＵ名：%s", info.brand);
    }
    LowerLogIndent();
    return 0;
}

int IsMmxAvailable() { return g_systemInfo.mmx; }

// Clearing timePeriod makes a second call do nothing.
void EndSystemTimePeriod() {
    if (!g_systemInfo.timePeriod) return;
    timeEndPeriod(static_cast<UINT>(g_systemInfo.timePeriod));
    g_systemInfo.timePeriod = 0;
}
