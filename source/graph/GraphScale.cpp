/*
 * Both functions keep the shared zoom floor within a range the drawing can divide by.
 */
#include "graph/GraphScale.h"

#include <algorithm>

namespace GraphScale
{
    float clampZoomFloor (float dB) noexcept
    {
        // std::clamp would return a NaN unchanged, since comparisons with it are false.
        if (std::isnan (dB))
            return defaultZoomFloor;

        return std::clamp (dB, lowestZoomFloor, highestZoomFloor);
    }

    void storeZoomFloor (std::atomic<float>& zoomFloor, float dB) noexcept
    {
        zoomFloor.store (clampZoomFloor (dB));
    }
}
