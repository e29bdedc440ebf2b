// CPU time of one busy play frame of a fight on the demo field map, run in a demo data folder
// (tools/make-demo-data): 50 enemies from the field's spawn cells, 100 shots in flight (the hero's
// bullets and knife slashes, the enemies' aimed shots, topped up every frame) and 64 crates on
// the real physics. The play update (contact, enemies, field objects, firing and shot update,
// pick-ups, pushes, hits, deadly cells) with the screen positions is timed apart from the field
// draw (without the present). Prints both, their sum and its share of the 16.67 ms budget, in
// the process's CPU time (the wall time beside).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/game_bench_start.h"
#include "bench/clocks.h"
#include "game/frame/cur_game.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr int kEnemies = 50, kShots = 100, kBodies = 64;

int CountShots(const Arms &arms) {
    int n = 0;
    for (const ShotNode *s = arms.shotHead; s; s = s->next) n++;
    return n;
}

int CountEnemies(const Enemies &enemies) {
    int n = 0;
    for (const EnemyNode *e = enemies.head; e; e = e->next) n++;
    return n;
}

// Shots around the hero: half of them the hero's, half the enemies' aimed at the hero.
void TopUpShots(CurGame &game, int frame) {
    for (int i = CountShots(game.arms); i < kShots; i++) {
        const int x = (int)game.player.x + (i * 37 + frame) % 240 - 120;
        const int y = (int)game.player.y + (i * 23) % 80 - 40;
        if (i % 2) CreateShot(game.arms, x, y, 1, 1, 1, -1, 0, 0, nullptr);
        else CreateShot(game.arms, x, y, i % 10 == 0 ? 10 : 17 + (i / 2) % 2, 3, 0, -1, 0, 0, nullptr);
    }
}

void BM_BusyFightFrame(benchmark::State &state) {
    if (!StartGameForBench(state, false)) return;
    Clocks update, draw;
    int enemiesAtEnd = 0, bodies = 0;
    {
        CurGame game;
        game.OnLoad();
        SetMapGridPath(game.grid, "MAP/mori/mori0.bin");
        if (LoadMapGrid(game.grid) != 0) {
            state.SkipWithError("run it in a demo data folder: MAP/mori/mori0.bin does not load");
        } else {
            game.topState = TOP_PLAY;
            game.physics.CreatePhysicsWorld();
            game.physics.BuildMapStaticBodies();
            game.player.x = game.companion.x = (float)(game.grid.width * 8);
            game.player.y = game.companion.y = 120;
            game.player.enemySet = 4;
            game.status.hp = game.status.hpMax = 1 << 30;
            for (int row = 0; row < game.grid.height; row++)
                for (int column = 0; column < game.grid.width; column++) {
                    const int slot = CellSpawnSlot(CellAt(game.grid, column, row));
                    if (slot && CountEnemies(game.enemies) < kEnemies)
                        SpawnEnemy(slot, game.enemies, (float)(column * 16), (float)(row * 16), 0, -1);
                }
            for (int k = 0; CountEnemies(game.enemies) < kEnemies && k < 1000; k++)
                SpawnEnemy(1, game.enemies, game.player.x + (float)(k % 20) * 12 - 120, 80, 0, -1);
            for (int i = 0; i < kBodies; i++)
                game.fieldObjects.CreateFieldObject(game.player.x + (float)(i % 16) * 14 - 112,
                                                    40 + (float)(i / 16) * 14, 1, 0, 0, 0, 0, 0, 0, 0);
            bodies = game.physics.BodyCount();
            GameGraphicsCalls &g = GameGraphics();
            int frame = 0;
            for (auto _ : state) {
                TopUpShots(game, frame++);
                const Clocks t0 = Clocks::Now(true);
                game.UpdatePlay();
                UpdateCamera(game.tileView);
                UpdateCompanionScreenPosition(game.companion);
                UpdatePlayerScreenPosition(game.player);
                UpdateEnemyScreenPositions(game.enemies);
                UpdateShotScreenPositions(game.arms);
                game.effects.PlaceEffects();
                game.fieldObjects.UpdateObjectScreenPositions();
                const Clocks t1 = Clocks::Now(true);
                g.clearScreen();
                game.DrawWorld();
                game.effects.DrawEffects();
                game.overlay.Flush();
                const Clocks t2 = Clocks::Now(true);
                update += t1 - t0;
                draw += t2 - t1;
            }
            enemiesAtEnd = CountEnemies(game.enemies);
        }
    }
    EndLibrary();
    if (state.iterations() == 0) return;
    const double n = (double)state.iterations();
    const double updateMs = update.cpu / n * 1000, drawMs = draw.cpu / n * 1000, totalMs = updateMs + drawMs;
    state.counters["update_ms"] = updateMs;
    state.counters["draw_ms"] = drawMs;
    state.counters["budget_ratio"] = totalMs / kFrameBudgetMs;
    state.counters["enemies_at_end"] = enemiesAtEnd;
    state.counters["bodies"] = bodies;
    const double wallMs = (update.wall + draw.wall) / n * 1000;
    state.counters["wall_ms"] = wallMs;
    std::printf("busy fight frame: update %.3f ms, draw %.3f ms, together %.3f ms CPU (wall %.3f), %.3f of the 16.67 "
                "ms budget (goal under 3 ms, 0.18)\n",
                updateMs, drawMs, totalMs, wallMs, totalMs / kFrameBudgetMs);
}
BENCHMARK(BM_BusyFightFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
