#pragma once

#include "engine/CompressorEngine.h"

/** The tests' way past the engine's public face: the whole EngineCore behind a CompressorEngine,
    so a test can set up and inspect the state that only the engine touches. */
struct EngineTestAccess
{
    static EngineCore& internals (CompressorEngine& engine) noexcept { return engine; }
    static const EngineCore& internals (const CompressorEngine& engine) noexcept { return engine; }
};
