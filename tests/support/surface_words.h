// The pixels of a surface as words (0xAARRGGBB), row after row from the top, for comparing the
// pictures that two ways of drawing leave.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/dib32.h"

inline std::vector<uint32_t> SurfaceWords(const CDIB32& s) {
    std::vector<uint32_t> out(static_cast<size_t>(s.GetWidth()) * s.GetHeight());
    for (int32_t y = 0; y < s.GetHeight(); ++y) {
        std::memcpy(&out[static_cast<size_t>(y) * s.GetWidth()], s.ReadPixelAddress(0, y),
                    4 * static_cast<size_t>(s.GetWidth()));
    }
    return out;
}

// The colour of one pixel as 0xRRGGBB.
inline uint32_t PixelAt(const CDIB32* s, int32_t x, int32_t y) {
    uint32_t px;
    std::memcpy(&px, s->ReadPixelAddress(x, y), 4);
    return px & 0xFFFFFF;
}

// Colour `colour` (0xRRGGBB) of a picture pixel at alpha `alpha` blended once over `under` as the
// per-pixel alpha blit does it: alpha 255 writes the colour, alpha 0 keeps `under`, any other alpha
// gives each channel ((s × a) >> 8) + ((d × (256 − a)) >> 8).
inline uint32_t AlphaOver(uint32_t colour, uint32_t alpha, uint32_t under) {
    if (alpha == 255 || alpha == 0)
        return (alpha == 255 ? colour : under) & 0xFFFFFF;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (colour >> shift) & 0xFF, d = (under >> shift) & 0xFF;
        out |= (((s * alpha) >> 8) + ((d * (256 - alpha)) >> 8)) << shift;
    }
    return out;
}
