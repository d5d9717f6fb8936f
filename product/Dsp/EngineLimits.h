#pragma once

namespace Kestrune
{
/** The most channels the engine and its stages keep state for. */
constexpr int maxEngineChannels = 8;

} // namespace Kestrune
