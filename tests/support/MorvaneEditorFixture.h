#pragma once

#include "tests/support/EditorFixture.h"
#include "tests/support/MorvaneInstance.h"

namespace Kestrune::Testing
{
/** Morvane's editor on a Morvane instance. */
using EditorFixture = EditorFixtureOf<MorvaneInstance>;

} // namespace Kestrune::Testing
