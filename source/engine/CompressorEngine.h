#pragma once

#include "engine/EngineCore.h"

/** The compressor engine the processor holds (see EngineCore for its state and threads). */
class CompressorEngine : public EngineCore
{
};
