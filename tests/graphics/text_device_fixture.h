// Text drawn on the stand-in device's back buffer: the font system started over graph textures,
// the draw settings text expects.
#pragma once

#include "graphics/screen_fixture.h"
#include "graphics/text_fixture.h"
#include "library/graphics/font.h"

class TextOnTheDeviceTest : public GraphScreenTest {
protected:
    void SetUp() override {
        GraphScreenTest::SetUp();
        g_fontTextureHooks = kGraphFontTextures;
        StartFontSystem();
        ResetTextDrawState();
    }
    void TearDown() override {
        StopFontSystem();
        GraphScreenTest::TearDown();
    }
};
