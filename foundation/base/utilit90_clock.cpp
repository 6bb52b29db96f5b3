// Clock and clock readers.
#include "utilit90.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "console.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "mcpu.h"
#include "routine.h"
#include "runsettings.h"
#include "subsystem.h"
#include "utilit90_internal.h"

// ---------------------------------------------------------------------------
// Clock

void GIBTIM(int32_t& hour, int32_t& minute, int32_t& second, int32_t& hundredths) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    hundredths = static_cast<int32_t>(ms / 10);
}

namespace {

// SOURCE_DATE_EPOCH (seconds since 1970, UTC, a whole number of 0 or more)
// stands for now in what both programs date and time, as the
// reproducible-builds convention has it: the plots, tables and saved arrays
// of a run made again are then the same to the byte. False when it is not
// set or is no such number.
bool fixedEpoch(std::tm& utc) {
    const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
    if (fixed == nullptr) return false;
    char* end = nullptr;
    errno = 0;
    const long long epoch = std::strtoll(fixed, &end, 10);
    if (end == fixed || *end != '\0' || epoch < 0 || errno == ERANGE) return false;
    const std::time_t t = static_cast<std::time_t>(epoch);
    return gmtime_r(&t, &utc) != nullptr;
}

}  // namespace

void GIBDAT(int32_t& year, int32_t& month, int32_t& day) {
    std::tm local{};
    if (!fixedEpoch(local)) {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &local);
    }
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

void stampTime(int32_t& hour, int32_t& minute, int32_t& second, int32_t& hundredths) {
    std::tm utc{};
    if (!fixedEpoch(utc)) {
        GIBTIM(hour, minute, second, hundredths);
        return;
    }
    hour = utc.tm_hour;
    minute = utc.tm_min;
    second = utc.tm_sec;
    hundredths = 0;
}

double wallSeconds() {
    int32_t h = 0, m = 0, s = 0, c = 0;
    GIBTIM(h, m, s, c);
    return h * 3600.0 + m * 60.0 + s + c / 100.0;
}

// ---------------------------------------------------------------------------
// Clock readers
namespace {
bool g_firstWatch = true;
double g_watchOrigin = 0.0;
float g_previousSeconds = 0.0f;
}  // namespace

void resetClock() {
    g_firstWatch = true;
    g_watchOrigin = 0.0;
    g_previousSeconds = 0.0f;
}

void GIBTIMSC(float& seconds) {
    float t = static_cast<float>(wallSeconds());
    if (g_previousSeconds > t) t += 86400.0f;
    g_previousSeconds = t;
    seconds = t;
}

int32_t MUHR() {
    if (g_firstWatch) {
        g_firstWatch = false;
        g_watchOrigin = wallSeconds();
        return 0;
    }
    double x = wallSeconds() - g_watchOrigin;
    if (std::fabs(x) < 0.001) x = 0.0;
    if (x < 0.0) x += 86400.0;
    return static_cast<int32_t>(x * 100.0 + 0.5);
}

void WARTE(float seconds) {
    // The stopwatch reads hundredths of the time of day; the wait itself is
    // measured on the steady clock so that it is never shorter than asked.
    const auto target = static_cast<int32_t>(seconds * 100.0f);
    MUHR();
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(10 * static_cast<int64_t>(target));
    while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

VELDRA_SUBSYSTEM_AT(clock, resetClock, kUnits)
