// The DirectDraw 7 object the library makes through CoCreateInstance.
#include "platform/d3d9/ddraw.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a reset of the library's test state with the fake clock on. TearDown turns
// the clock off and resets again, then requires zero live objects, so a test that leaves a
// reference behind fails here.
class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        D3D9TestReset();
        PlatformTestUseFakeClock(true);
    }
    void TearDown() override {
        PlatformTestUseFakeClock(false);
        D3D9TestReset();
        EXPECT_EQ(D3D9TestLiveObjects(), 0);
    }
};

TEST_F(DirectDrawTest, CreatedInitialisedOnceAndWaitsForTheBlank) {
    IDirectDraw7 *dd = nullptr;
    // The class context argument 7 is passed through unchanged; only the CLSID and IID pair decide
    // which object comes back.
    ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw7, nullptr, 7, IID_IDirectDraw7, reinterpret_cast<void **>(&dd)), S_OK);
    ASSERT_NE(dd, nullptr);
    BOOL inBlank = FALSE;
    // Before Initialize, the object refuses queries with DDERR_NOTINITIALIZED. A second Initialize
    // is refused too, rather than starting the object over.
    EXPECT_EQ(dd->GetVerticalBlankStatus(&inBlank), DDERR_NOTINITIALIZED);
    ASSERT_EQ(dd->Initialize(nullptr), DD_OK);
    EXPECT_EQ(dd->Initialize(nullptr), DDERR_ALREADYINITIALIZED);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    // On the fake clock the wait lands on the next 60 Hz tick, which is inside the blank.
    ULONGLONG before = PlatformTestFakeClockMs();
    ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    ULONGLONG after = PlatformTestFakeClockMs();
    EXPECT_GE(after, before);
    // One 60 Hz period is about 16.7 ms, so a wait that moves the fake clock by at most one tick
    // stays within the 17 ms bound.
    EXPECT_LE(after - before, 17u);
    ASSERT_EQ(dd->GetVerticalBlankStatus(&inBlank), DD_OK);
    EXPECT_TRUE(inBlank);
    // A count of 0 after one Release shows that CoCreateInstance handed out the only reference.
    EXPECT_EQ(dd->Release(), 0u);
}

TEST_F(DirectDrawTest, ScriptedFailures) {
    IDirectDraw7 *dd = nullptr;
    // The scripted failure is counted: one call returns E_FAIL and leaves the out pointer null,
    // and the next identical call succeeds again.
    D3D9TestFailCall("CoCreateInstance:DirectDraw7", 1, E_FAIL);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw7, nullptr, 7, IID_IDirectDraw7, reinterpret_cast<void **>(&dd)),
              E_FAIL);
    EXPECT_EQ(dd, nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw7, nullptr, 7, IID_IDirectDraw7, reinterpret_cast<void **>(&dd)), S_OK);
    D3D9TestFailCall("DirectDraw::Initialize", 1, E_FAIL);
    EXPECT_EQ(dd->Initialize(nullptr), E_FAIL);
    EXPECT_EQ(dd->Initialize(nullptr), DD_OK);
    dd->Release();
}

}  // namespace
