// A steady frame of the arena allocates nothing: the renderer's lists keep their capacity and
// meshes, pictures and texts are made once. Counted by this program's operator new.
#include "WindowTestSupport.h"

#include "engine/content/SceneLoader.h"
#include "engine/device/Device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

// Every plain form, so whatever a library allocates one way it frees the same way.
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace rmtest {

TEST(SteadyFrame, DrawingTheArenaAgainAllocatesNothing) {
    rm::GameView* view = sharedView();
    if (!view) GTEST_SKIP() << "no offscreen OpenGL here";
    rm::World world;
    world.system<rm::Device>().setScreenSize(kShotWidth, kShotHeight);
    rm::SceneLoadResult r = rm::loadScene(world, std::string(RM_CONTENT_DIR) + "/scenes/arena.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    world.step();
    view->draw(world);  // the first frame loads what it draws
    view->draw(world);
    long before = allocations.load();
    for (int i = 0; i < 3; ++i) view->draw(world);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(view->renderer().lastFrame().meshes, 20);
    EXPECT_GT(view->renderer().lastFrame().overlayItems, 8);
}

}  // namespace rmtest
