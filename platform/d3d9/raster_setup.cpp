// The rasteriser's per-draw set-up: the device's states gathered into one Pipeline record.
#include "platform/d3d9/raster_internal.h"

namespace d3d9::raster {

namespace {

bool ArgIsTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

}  // namespace

// Fills the Pipeline from device state for one draw and returns false when the clip rectangle is
// empty, so nothing is drawn. The target is prepared for writing and the depth image settled
// before any span touches them.
bool BuildPipeline(Device &device, Pipeline &p) {
    DeviceState &s = device.state;
    const DWORD *rs = s.rs;
    p.target = &s.renderTarget->image;
    p.target->BeforeWrite();
    // Depth takes part only when a depth image is bound and Z is enabled; a null p.depth turns off
    // both test and write below.
    p.depth = s.depth && rs[D3DRS_ZENABLE] ? &s.depth->image : nullptr;
    if (p.depth) p.depth->SettleDepth();
    const D3DVIEWPORT9 &vp = s.viewport;
    // The clip rectangle is half-open: right and bottom are exclusive.
    p.clipLeft = (int)vp.X;
    p.clipTop = (int)vp.Y;
    p.clipRight = (int)(vp.X + vp.Width);
    p.clipBottom = (int)(vp.Y + vp.Height);
    // Always clipped to the scissor rectangle (SetRenderTarget resets it to the whole target).
    p.clipLeft = std::max(p.clipLeft, (int)s.scissor.left);
    p.clipTop = std::max(p.clipTop, (int)s.scissor.top);
    p.clipRight = std::min(p.clipRight, (int)s.scissor.right);
    p.clipBottom = std::min(p.clipBottom, (int)s.scissor.bottom);
    // Then bounded by the target's size and the depth image's, so spans never index past either.
    p.clipLeft = std::max(p.clipLeft, 0);
    p.clipTop = std::max(p.clipTop, 0);
    p.clipRight = std::min(p.clipRight, p.target->width);
    p.clipBottom = std::min(p.clipBottom, p.target->height);
    if (p.depth) {
        p.clipRight = std::min(p.clipRight, p.depth->width);
        p.clipBottom = std::min(p.clipBottom, p.depth->height);
    }
    if (p.clipLeft >= p.clipRight || p.clipTop >= p.clipBottom) return false;

    p.stageCount = 0;
    // The cascade ends at the first stage whose colour op is disabled; any stage after it is
    // ignored.
    for (int i = 0; i < 8; ++i) {
        const DWORD *t = s.tss[i];
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageSetup &st = p.stages[i];
        st.colourOp = t[D3DTSS_COLOROP];
        st.colourArg1 = t[D3DTSS_COLORARG1];
        st.colourArg2 = t[D3DTSS_COLORARG2];
        st.colourArg0 = t[D3DTSS_COLORARG0];
        st.alphaOp = t[D3DTSS_ALPHAOP];
        st.alphaArg1 = t[D3DTSS_ALPHAARG1];
        st.alphaArg2 = t[D3DTSS_ALPHAARG2];
        st.alphaArg0 = t[D3DTSS_ALPHAARG0];
        st.result = t[D3DTSS_RESULTARG];
        // The low 3 bits pick one of eight coordinate sets, keeping kTex + 2*set within the slots.
        st.set = (int)(t[D3DTSS_TEXCOORDINDEX] & 7);
        st.texture = s.textures[i];
        // A stage samples only when a texture is bound and some argument or op reads it; otherwise
        // spans feed it opaque white.
        st.sampled = st.texture && (ArgIsTexture(st.colourArg1) || ArgIsTexture(st.colourArg2) ||
                                    ArgIsTexture(st.alphaArg1) || ArgIsTexture(st.alphaArg2) ||
                                    st.colourOp == D3DTOP_BLENDTEXTUREALPHA || st.alphaOp == D3DTOP_BLENDTEXTUREALPHA);
        const DWORD *ss = s.ss[i];
        st.addressU = ss[D3DSAMP_ADDRESSU];
        st.addressV = ss[D3DSAMP_ADDRESSV];
        st.mag = ss[D3DSAMP_MAGFILTER];
        st.min = ss[D3DSAMP_MINFILTER];
        st.mip = ss[D3DSAMP_MIPFILTER];
        // The first level used is capped at the chain's last index.
        st.maxMip =
            st.texture ? (int)std::min<DWORD>(ss[D3DSAMP_MAXMIPLEVEL], (DWORD)st.texture->levels.size() - 1) : 0;
        st.lodBias = FloatOf(ss[D3DSAMP_MIPMAPLODBIAS]);
        ++p.stageCount;
    }
    p.textureFactor = rs[D3DRS_TEXTUREFACTOR];
    p.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
    p.alphaFunc = rs[D3DRS_ALPHAFUNC];
    // Only the low byte of the reference is compared against the 0..255 alpha.
    p.alphaRef = (int)(rs[D3DRS_ALPHAREF] & 255);
    p.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    p.srcBlend = rs[D3DRS_SRCBLEND];
    p.dstBlend = rs[D3DRS_DESTBLEND];
    p.blendOp = rs[D3DRS_BLENDOP];
    // Depth testing goes with any bound depth image; zFunc decides what passes.
    p.zTest = p.depth != nullptr;
    p.zWrite = p.depth && rs[D3DRS_ZWRITEENABLE];
    p.zFunc = rs[D3DRS_ZFUNC];
    p.depthBias = FloatOf(rs[D3DRS_DEPTHBIAS]);
    p.fog = rs[D3DRS_FOGENABLE] != 0;
    p.fogTable = rs[D3DRS_FOGTABLEMODE];
    p.fogStart = FloatOf(rs[D3DRS_FOGSTART]);
    p.fogEnd = FloatOf(rs[D3DRS_FOGEND]);
    p.fogDensity = FloatOf(rs[D3DRS_FOGDENSITY]);
    p.fogColour = rs[D3DRS_FOGCOLOR];
    p.specularAdd = rs[D3DRS_SPECULARENABLE] != 0;
    // Specular is interpolated only when something reads it: the specular add, vertex fog (which
    // takes its alpha), or any stage argument selecting it.
    p.specularRead = p.specularAdd || (p.fog && p.fogTable == D3DFOG_NONE);
    auto readsSpecular = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR; };
    for (int i = 0; i < p.stageCount; ++i) {
        const StageSetup &st = p.stages[i];
        for (DWORD arg : {st.colourArg1, st.colourArg2, st.colourArg0, st.alphaArg1, st.alphaArg2, st.alphaArg0})
            if (readsSpecular(arg)) p.specularRead = true;
    }
    p.gouraud = rs[D3DRS_SHADEMODE] != D3DSHADE_FLAT;
    FormatInfo info;
    GetFormatInfo(p.target->format, &info);
    p.targetAlpha = info.alpha;
    // The 16-bit narrow writer is chosen only for 2-byte pixels with an even pitch.
    p.narrow = p.target->bytes == 2 && p.target->pitch % 2 == 0 ? Narrow16Of(p.target->format) : nullptr;
    // Flags 32-bit ARGB and XRGB targets.
    p.fastTarget = p.target->format == D3DFMT_A8R8G8B8 || p.target->format == D3DFMT_X8R8G8B8;
    return true;
}

}  // namespace d3d9::raster
