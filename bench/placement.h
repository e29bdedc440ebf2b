// Where a benchmark's process runs: on the cores it was started with, as a program runs, or on
// one of them, as the benchmarks run to keep the machine's other load out of their figures. A
// case with a worker thread is measured both ways: pinned hides what handing work to another
// core costs.
#pragma once

#include <dirent.h>
#include <sched.h>

#include <cstdlib>

struct Placement {
    cpu_set_t started{};
    int pinnedCore = -1;
    Placement() {
        CPU_ZERO(&started);
        sched_getaffinity(0, sizeof started, &started);
        const int now = sched_getcpu();
        pinnedCore = now >= 0 && CPU_ISSET(now, &started) ? now : -1;
        for (int k = 0; pinnedCore < 0 && k < CPU_SETSIZE; ++k)
            if (CPU_ISSET(k, &started)) pinnedCore = k;
    }
    int Cores() const { return CPU_COUNT(&started); }
    // Moves every thread of the process: one made earlier (a file worker that outlives its
    // file) keeps its own mask otherwise. Threads made later take their maker's.
    void Pin(bool pinned) const {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(pinnedCore, &one);
        const cpu_set_t &mask = pinned ? one : started;
        DIR *tasks = opendir("/proc/self/task");
        if (tasks == nullptr) {
            sched_setaffinity(0, sizeof mask, &mask);
            return;
        }
        while (const dirent *task = readdir(tasks))
            if (task->d_name[0] != '.') sched_setaffinity(std::atoi(task->d_name), sizeof mask, &mask);
        closedir(tasks);
    }
};
